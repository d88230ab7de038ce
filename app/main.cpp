#include <cstdio>
#include <exception>
#include <map>
#include <string>

#include <CLI/CLI.hpp>

#include "app/Options.h"
#include "app/Run.h"
#include "game/services/PlayerIdentity.h"
#include "game/services/ScoreServiceAddress.h"

int main(int argc, char** argv) {
  using tessaro::app::Options;
  Options options;
  CLI::App cli{"Tessaro - charge, jump, land."};
  cli.set_version_flag("--version", std::string("tessaro ") + TESSARO_VERSION);
  cli.add_flag("--headless", options.headless, "No window and no sound; a fixed frame time");
  cli.add_option("--frames", options.frames, "Run this many frames, then exit")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--seed", options.seed, "Seed of the random source (0: from the clock)");
  cli.add_option("--data-dir", options.dataDir, "Folder of the preferences and the log");
  cli.add_option("--data", options.sceneData,
                 "Folder of the scene data (game.json, levels.json) instead of the installed one");
  cli.add_flag("--verbose", options.verbose, "Debug lines on the console too, not only in the log");
  cli.add_flag("--autoplay", options.autoplay, "A bot plays through the pointer");
  cli.add_option("--autoplay-skill", options.autoplaySkill, "How exactly the bot aims, 0 to 1")
      ->check(CLI::Range(0.0f, 1.0f));
  cli.add_option("--autoplay-difficulty", options.autoplayDifficulty,
                 "The bot's difficulty on the first launch: easy, medium or hard")
      ->transform(CLI::CheckedTransformer(std::map<std::string, tessaro::GameDifficulty>{
          {"easy", tessaro::GameDifficulty::EASY},
          {"medium", tessaro::GameDifficulty::MEDIUM},
          {"hard", tessaro::GameDifficulty::HARD}}));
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
            return tessaro::ScoreServiceAddress(address)
                       ? std::string()
                       : "not an http:// or https:// address: " + address;
          },
          "URL"));
  cli.add_option("--player-name", options.playerName,
                 "Your name on the world board: 1 to 16 letters, digits, spaces, _ or - "
                 "(\"\" clears it)")
      ->check(CLI::Validator(
          [](std::string& name) {
            const bool clears = name.find_first_not_of(' ') == std::string::npos;
            return clears || tessaro::ValidDisplayName(name)
                       ? std::string()
                       : "not a name for the world board: " + name;
          },
          "NAME"));
  CLI11_PARSE(cli, argc, argv);
  if (options.dataDir.empty()) options.dataDir = tessaro::app::DefaultDataDir();
  try {
    return tessaro::app::Run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaro: %s\n", e.what());
    return 2;
  }
}
