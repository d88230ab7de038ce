/*
 * Turns the options into a running game: it settles the seed, builds the engine, registers the
 * scenes and loads the boot scene, then hands over to the headless or the windowed loop. The same
 * seed feeds both the engine and the bot. With autoplay, the bot's counters are read once the loop
 * has returned and are printed as the summary, which a windowed run leaves out when a screenshot
 * was asked for.
 */
#include "app/Run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/AppIdentity.h"
#include "app/Autoplay.h"
#include "app/HeadlessLoop.h"
#include "app/Windowed.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePacer.h"
#include "engine/render/ShaderProgram.h"
#include "game/data/SceneData.h"
#include "game/scenes/Scenes.h"
#include "game/scenes/ServiceSetup.h"

namespace tessaro::app {

namespace {

uint32_t SeedFrom(const Options& options) {
  if (options.seed != 0) return options.seed;
  // The clock's tick count is cut to its low 32 bits, the part that changes fastest.
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Takes the values by copy, since nth_element reorders them. The index is p times the count,
// rounded down: with 10 values, 0.5 gives index 5, the sixth smallest, and 0.99 gives index 9, the
// largest. The clamp keeps p = 1 inside the range.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(index), values.end());
  return values[index];
}

// NotShown ends its own line and returns, as there are no counts to give; the other outcomes leave
// the line open for the counts printed after the switch.
void PrintTutorial(const TutorialStats& t) {
  switch (t.outcome) {
    case TutorialStats::Outcome::NotShown:
      std::printf("tutorial not shown\n");
      return;
    case TutorialStats::Outcome::Playing:
      std::printf("tutorial still playing");
      break;
    case TutorialStats::Outcome::Completed:
      std::printf("tutorial completed");
      break;
    case TutorialStats::Outcome::Skipped:
      std::printf("tutorial skipped");
      break;
  }
  std::printf(", landings %llu, early releases %llu\n", static_cast<unsigned long long>(t.landings),
              static_cast<unsigned long long>(t.earlyReleases));
}

void PrintSummary(uint64_t frames, const Autoplay& bot, const std::vector<double>& micros) {
  const AutoplayStats& s = bot.stats();
  std::printf("frames %llu\n", static_cast<unsigned long long>(frames));
  PrintTutorial(bot.tutorialStats());
  std::printf("jumps %llu\n", static_cast<unsigned long long>(s.jumps));
  std::printf("landings on a new block %llu\n",
              static_cast<unsigned long long>(s.landingsOnNewBlock));
  std::printf("landings on the same block %llu\n",
              static_cast<unsigned long long>(s.landingsOnSameBlock));
  std::printf("misses %llu\n", static_cast<unsigned long long>(s.misses));
  std::printf("best score %d\n", s.bestScore);
  std::printf("coins banked %lld\n", static_cast<long long>(s.coinsBanked));
  std::printf("diamonds banked %lld\n", static_cast<long long>(s.diamondsBanked));
  std::printf("runs started %llu\n", static_cast<unsigned long long>(s.runsStarted));
  std::printf("resumes %llu\n", static_cast<unsigned long long>(s.resumes));
  std::printf("revives %llu (by coins %llu, by potion %llu)\n",
              static_cast<unsigned long long>(s.revivesByCoins + s.revivesByPotion),
              static_cast<unsigned long long>(s.revivesByCoins),
              static_cast<unsigned long long>(s.revivesByPotion));
  std::printf("exits %llu\n", static_cast<unsigned long long>(s.exits));
  std::printf("rewards collected %llu\n", static_cast<unsigned long long>(s.rewardsCollected));
  std::printf("potions bought %llu\n", static_cast<unsigned long long>(s.potionsBought));
  std::printf("ads requested %llu\n", static_cast<unsigned long long>(s.adsRequested));
  // What was asked of the advert services, apart from what the player really saw.
  std::printf("videos asked for %llu\n", static_cast<unsigned long long>(s.videosShown));
  std::printf("interstitials asked for %llu\n",
              static_cast<unsigned long long>(s.interstitialsShown));
  std::printf("breaks opened %llu\n", static_cast<unsigned long long>(s.breaksOpened));
  // With 5 shows asked for and 3 breaks opened, 2 failed. The sum is unsigned, so the comparison
  // below prints 0 where a plain subtraction would wrap round to a huge number.
  const uint64_t asked = s.videosShown + s.interstitialsShown;
  std::printf("shows that failed %llu\n",
              static_cast<unsigned long long>(asked > s.breaksOpened ? asked - s.breaksOpened : 0));
  std::printf("breaks skipped by the gates %llu\n",
              static_cast<unsigned long long>(s.breaksSkippedByGates));
  std::printf("breaks closed %llu\n", static_cast<unsigned long long>(s.breaksClosed));
  std::printf("scores reported %llu\n", static_cast<unsigned long long>(s.scoresReported));
  if (micros.empty()) return;  // a window's frames are measured by the frame benchmarks
  const double max = *std::max_element(micros.begin(), micros.end());
  std::printf("frame time median %.1f us, p99 %.1f us, max %.1f us\n", Percentile(micros, 0.5),
              Percentile(micros, 0.99), max);
}

int RunHeadless(const Options& options, engine::Engine& engine, uint32_t seed) {
  std::shared_ptr<Autoplay> bot;
  if (options.autoplay) {
    bot = StartAutoplay(engine, options.autoplaySkill, seed, options.autoplayDifficulty,
                        options.autoplaySkipTutorial);
  }
  // Without a frame count the loop is asked for 0 steps. The count also sizes micros up front, so
  // that adding a time need not reallocate between ticks.
  const uint64_t frames = options.frames.value_or(0);
  std::vector<double> micros;
  micros.reserve(frames);
  RunHeadlessLoop(engine, frames, {}, &micros);
  if (bot) PrintSummary(frames, *bot, micros);
  return 0;
}
}  // namespace

// A variable that is set but empty counts as unset. With XDG_DATA_HOME=/srv/d the result is
// /srv/d/tessaro; when neither variable is usable it is .tessaro under the current directory.
std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "tessaro";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local/share/tessaro";
  }
  return std::filesystem::current_path() / ".tessaro";
}

SceneOptions SceneOptionsFor(const Options& options) {
  // An ads word that ParseAdsMode gives no value for falls back to Normal instead of stopping the
  // launch.
  SceneOptions scenes{.dataFolder = options.sceneData,
                      .ads = ParseAdsMode(options.ads).value_or(AdsMode::Normal),
                      .scoreService = options.scoreService};
  // An empty language leaves the scenes' own default in place; "zh" gives 1 and any other text
  // gives 0.
  if (!options.language.empty()) scenes.language = options.language == "zh" ? 1 : 0;
  return scenes;
}

int Run(const Options& options) {
  const uint32_t seed = SeedFrom(options);
  engine::Engine engine({.dataDir = options.dataDir,
                         .seed = seed,
                         .verbose = options.verbose,
                         .applicationIdentifier = kApplicationIdentifier,
                         .logFileName = kLogFileName});
  RegisterScenes(engine, SceneOptionsFor(options));
  engine.LoadScene(kBootScene);
  if (options.playerName) SetPlayerName(engine, *options.playerName);
  if (options.headless) return RunHeadless(options, engine, seed);
  // Linked shader programs are kept with the player's data: later launches load them.
  engine::ShaderProgram::set_binaryFolder(options.dataDir / "programs");
  // Held here so that its counters can still be read after the window's loop has returned.
  // Declared after the engine, this pointer is also released before the engine is destroyed.
  std::shared_ptr<Autoplay> bot;
  if (options.autoplay) {
    bot = StartAutoplay(engine, options.autoplaySkill, seed, options.autoplayDifficulty,
                        options.autoplaySkipTutorial);
  }
  const int status = RunWindowed(options, engine);
  // The same figures as a headless run's; the frames are the steps the game covered.
  if (bot && options.screenshot.empty()) {
    // Rounded rather than cut, since a quotient of floating-point times can fall just under a
    // whole number: 599.9999 counts as 600 steps. The empty list of times leaves the frame time
    // line out of the summary.
    const double steps = engine.time().unscaledTime / engine::FramePacer::kStep;
    PrintSummary(static_cast<uint64_t>(std::llround(steps)), *bot, {});
  }
  return status;
}

}  // namespace tessaro::app
