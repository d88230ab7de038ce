/*
 * Turns a list of argument strings into filled Options, or into an exit code with the text to
 * show. Options are bound to their fields, many with a check that sees the raw text before
 * conversion, so a bad value is refused rather than bent to fit. Help, version and refusals all
 * leave the CLI11 parser as exceptions, and one catch block turns them into exitCode and message;
 * a successful parse leaves exitCode unset.
 */
#include "app/CommandLine.h"

#include <cmath>
#include <map>
#include <sstream>

#include <CLI/CLI.hpp>

#include "game/services/PlayerIdentity.h"
#include "game/services/ScoreServiceAddress.h"

namespace tessaro::app {

namespace {

// CLI11's ranges compare, and NaN compares false with everything: it would pass any range.
const CLI::Validator kFinite(
    [](std::string& text) -> std::string {
      try {
        size_t used = 0;
        // stod stops quietly at the first character it cannot read, so the count of characters
        // used is compared with the length: "0.5x" uses 3 of 4 and is refused. Empty or
        // out-of-range text throws instead and falls through to the same message.
        const double value = std::stod(text, &used);
        if (used == text.size() && std::isfinite(value)) return {};
      } catch (const std::exception&) {
      }
      return "Value " + text + " is not a finite number";
    },
    "FINITE");

// Counts and seeds: digits alone (a sign or a fraction would be wrapped or cut by the
// conversion); the conversion then refuses what does not fit.
const CLI::Validator kWholeNumber(
    [](std::string& text) -> std::string {
      // The search finds no wrong character in an empty text either, so emptiness has to be tested
      // on its own.
      const bool digits =
          !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
      return digits ? std::string() : "Value " + text + " is not a whole number of 0 or more";
    },
    "WHOLE");

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, CommandLineSource source) {
  ParsedCommandLine parsed;
  // The parser writes through references to these fields, so parsed must stay in place until
  // parsing ends. A refusal can come after some fields were written: look at exitCode before using
  // the options.
  Options& options = parsed.options;
  CLI::App cli{"Tessaro - charge, jump, land."};
  cli.set_version_flag("--version", std::string("tessaro ") + TESSARO_VERSION);
  // With extras allowed, an unknown name is kept for remaining(); without, it raises a ParseError
  // and ends in the catch below.
  cli.allow_extras(source == CommandLineSource::kPage);
  auto* headless =
      cli.add_flag("--headless", options.headless, "No window and no sound; a fixed frame time");
  auto* frames = cli.add_option("--frames", options.frames, "Run this many frames, then exit")
                     ->check(kWholeNumber);
  // A headless run without a count of frames would end at once, having done nothing.
  headless->needs(frames);
  cli.add_option("--seed", options.seed, "Seed of the random source (0: from the clock)")
      ->check(kWholeNumber);
  cli.add_option("--data-dir", options.dataDir, "Folder of the preferences and the log");
  cli.add_option("--data", options.sceneData,
                 "Folder of the scene data (game.json, levels.json) instead of the installed one");
  cli.add_flag("--verbose", options.verbose, "Debug lines on the console too, not only in the log");
  cli.add_flag("--autoplay", options.autoplay, "A bot plays through the pointer");
  cli.add_option("--autoplay-skill", options.autoplaySkill, "How exactly the bot aims, 0 to 1")
      ->check(kFinite & CLI::Range(0.0f, 1.0f));
  // The transformer swaps the word for its enum value before the conversion, and refuses a word
  // outside the map.
  cli.add_option("--autoplay-difficulty", options.autoplayDifficulty,
                 "The bot's difficulty on the first launch: easy, medium or hard")
      ->transform(CLI::CheckedTransformer(
          std::map<std::string, GameDifficulty>{{"easy", GameDifficulty::EASY},
                                                {"medium", GameDifficulty::MEDIUM},
                                                {"hard", GameDifficulty::HARD}}));
  cli.add_flag("--autoplay-skip-tutorial", options.autoplaySkipTutorial,
               "The bot skips the tutorial instead of playing it");
  cli.add_option("--screenshot", options.screenshot, "Draw off screen and write a PNG");
  cli.add_option("--screenshot-width", options.screenshotWidth, "Width of the picture")
      ->check(CLI::Range(64, 8192));
  cli.add_option("--screenshot-height", options.screenshotHeight, "Height of the picture")
      ->check(CLI::Range(64, 8192));
  cli.add_option("--screenshot-every", options.screenshotEvery,
                 "Also write NAME-<frame>.png every this many frames")
      ->check(CLI::Range(0, 1000000));
  cli.add_option("--language", options.language, "Show the game in en (English) or zh (Chinese)")
      ->check(CLI::IsMember({"en", "zh"}));
  cli.add_option("--fps", options.fps, "Frames a second at most, in a window")
      ->check(CLI::Range(1, 1000));
  cli.add_option("--ads", options.ads, "The local ad stand-ins: normal, fail or none")
      ->check(CLI::IsMember({"normal", "fail", "none"}));
  cli.add_option("--score-service", options.scoreService,
                 "Address of the score service for the world board (http:// or https://)")
      ->check(CLI::Validator(
          [](std::string& address) {
            return ScoreServiceAddress(address) ? std::string()
                                                : "not an http:// or https:// address: " + address;
          },
          "URL"));
  cli.add_option("--player-name", options.playerName,
                 "Your name on the world board: 1 to 16 letters, digits, spaces, _ or - "
                 "(\"\" clears it)")
      ->check(CLI::Validator(
          [](std::string& name) {
            // Nothing but spaces, or nothing at all, counts as clearing, so it has to pass before
            // the name rules are asked.
            const bool clears = name.find_first_not_of(' ') == std::string::npos;
            return clears || ValidDisplayName(name) ? std::string()
                                                    : "not a name for the world board: " + name;
          },
          "NAME"));

  // The parser skips the first entry as the program's name, which args leaves out. The pointers
  // borrow from args, so its strings must not change before parse returns.
  std::vector<const char*> argv{"tessaro"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out;
  std::ostringstream err;
  try {
    cli.parse(static_cast<int>(argv.size()), argv.data());
    // Drawing in a window shows at least one frame: --frames 0 opens the store and stops, which
    // only a headless run (or a picture) can mean.
    if (options.frames == 0u && !options.headless && options.screenshot.empty()) {
      // Thrown inside the try, so it reaches the caller as an exit code and message just like the
      // parser's own refusals.
      throw CLI::ValidationError("--frames", "0 runs no frame: only with --headless");
    }
  } catch (const CLI::ParseError& e) {
    // exit() writes help and version to out and returns 0; an error goes to err with a nonzero
    // code.
    parsed.exitCode = cli.exit(e, out, err);
    parsed.message = out.str() + err.str();
    while (!parsed.message.empty() && parsed.message.back() == '\n') parsed.message.pop_back();
    return parsed;
  }
  parsed.ignored = cli.remaining();
  return parsed;
}

}  // namespace tessaro::app
