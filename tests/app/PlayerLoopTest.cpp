// The window's loop as a player runs it: a real window (SDL's off-screen driver), the real
// clock and the loop's own sleeping, no input but what starts each screen. Every screen that
// changes on its own must do so on time, and a still screen must let the machine sleep.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Windowed.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePacer.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/platform/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"
#include "game/core/PlayerController.h"
#include "game/core/PreferenceKeys.h"
#include "game/flow/DailyRewardHandler.h"
#include "game/flow/DesktopKeys.h"
#include "game/flow/GameController.h"
#include "game/scenes/Scenes.h"
#include "game/screens/ServiceScreens.h"
#include "game/services/AdManager.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

// A timed change may come this much after its moment: a frame, and what a busy machine adds
// to waking a sleeping thread (the suite runs many tests at once on two cores).
constexpr double kLate = engine::FramePacer::kStep + 0.25;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class PlayerLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    try {
      engine::Window probe;
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no window can be made here: " << e.what();
    }
    ConstantVariable::ResetFlags();
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineConfig{.dataDir = dir_.path(), .seed = 3, .logToStderr = false});
    RegisterScenes(*engine_);
    ConstantVariable::set_tutorialComplete(1);
    ConstantVariable::SetInt(keys::FirstTime, 1);
    pointer_ = std::make_unique<engine::ScriptedPointer>(*engine_);
    engine_->LoadScene(kBootScene);
  }

  void TearDown() override {
    if (!engine_) return;
    pointer_.reset();
    ConstantVariable::Unbind(*engine_);
    engine_.reset();
  }

  // Runs the window's loop for at most `seconds` of the clock, calling `watch` after every
  // tick (with the clock's time); it ends the run early by answering false.
  void Run(double seconds, const std::function<bool(double now)>& watch) {
    app::Options options;
    options.frames = static_cast<uint64_t>(seconds / engine::FramePacer::kStep);
    app::RunWindowed(options, *engine_, [&](engine::Engine&) {
      ++ticks_;
      return watch(Now());
    });
  }

  GameController* hub() const { return engine_->FindObjectOfType<GameController>(); }
  // The start screen, once the day's reward (offered at a first launch) has been collected.
  bool StartScreenUp() {
    GameController* gc = hub();
    auto* reward = engine_->FindObjectOfType<DailyRewardHandler>();
    if (reward && reward->DailyRewardScreen && reward->DailyRewardScreen->activeInHierarchy()) {
      Tap(*reward->DailyRewardScreen, "CollectButton");
      return false;
    }
    return gc && gc->StartScreen && gc->StartScreen->activeInHierarchy();
  }
  bool Tap(engine::GameObject& screen, const char* button) {
    engine::Button* b = FindButton(screen.transform(), button);
    if (!b || !b->gameObject().activeInHierarchy()) return false;
    pointer_->Tap(b->gameObject());
    return true;
  }

  test::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::ScriptedPointer> pointer_;
  uint64_t ticks_ = 0;
};

TEST_F(PlayerLoopTest, TheBreakCardCountsDownAndOffersItsCloseControlOnTimeWithNoInput) {
  // No gate holds the break back, so it opens as soon as an advert has loaded.
  double opened = -1.0;
  std::vector<std::pair<std::string, double>> figures;  // the card's text, and when it came
  double closable = -1.0;
  uint64_t ticksWhileCounting = 0;
  Run(14.0, [&](double) {
    // Timed on the game's own clock. It follows the real one, a late wake included (the tick
    // after a sleep covers all of it), except for what a stall drops: a machine too busy to
    // make twenty frames a second slows the game down rather than fling it.
    const double now = engine_->time().unscaledTime;
    BreakCard* card = ShownBreakCard(*engine_);
    if (!card) {
      if (opened < 0.0 && StartScreenUp() && AdManager::Instance) {
        AdManager::Instance->AdsTime = 0.0f;
        AdManager::Instance->MaxFirstAdsTime = 0.0f;
        AdManager::ShowVideoAdsIfPresent(*engine_);
      }
      return true;
    }
    if (opened < 0.0) opened = now;
    if (card->closable()) {
      closable = now;
      return false;
    }
    ++ticksWhileCounting;
    const std::string& text = card->countdown->text;
    if (figures.empty() || figures.back().first != text) figures.emplace_back(text, now);
    return true;
  });
  ASSERT_GE(opened, 0.0) << "no break opened";
  ASSERT_EQ(figures.size(), 4u) << "4, 3, 2, 1";
  for (size_t i = 0; i < figures.size(); ++i) {
    SCOPED_TRACE(figures[i].first);
    EXPECT_NE(figures[i].first.find(std::to_string(4 - i)), std::string::npos);
    const double late = figures[i].second - opened - static_cast<double>(i);
    // The card's clock starts with the tick that opened it, which is seen only once drawn.
    EXPECT_GE(late, -kLate) << "a figure came early";
    EXPECT_LE(late, kLate) << "a figure came late";
  }
  ASSERT_GE(closable, 0.0) << "the close control never came";
  EXPECT_NEAR(closable - opened, 4.0, kLate);
  // Between figures the loop sleeps: a wake and a look a second, not a frame a refresh.
  EXPECT_LE(ticksWhileCounting, 20u);
}

TEST_F(PlayerLoopTest, TheLeaderboardOpensWhenTheSignInAnswers) {
  double startUp = -1.0;
  double tapped = -1.0;
  double shown = -1.0;
  Run(8.0, [&](double now) {
    if (ShownLeaderboardScreen(*engine_)) {
      shown = now;
      return false;
    }
    // A look at the start screen first: it fades in before it takes a tap.
    if (StartScreenUp() && startUp < 0.0) startUp = now;
    if (tapped < 0.0 && startUp >= 0.0 && now > startUp + 1.0 &&
        Tap(*hub()->StartScreen, "LeaderBoardButton")) {
      tapped = now;
    }
    return true;
  });
  ASSERT_GE(tapped, 0.0);
  ASSERT_GE(shown, 0.0) << "the leaderboard never opened";
  // The local sign-in answers after 0.4 s (data/services.json); the board follows at once.
  EXPECT_LE(shown - tapped, 0.4 + 2 * kLate);
}

// Screens that stand still once they are up: after a moment the loop makes next to no ticks.
TEST_F(PlayerLoopTest, StillScreensLetTheMachineSleep) {
  enum class Screen { Start, Pause, GameOver };
  for (const Screen screen : {Screen::Start, Screen::Pause, Screen::GameOver}) {
    SCOPED_TRACE(static_cast<int>(screen));
    TearDown();
    SetUp();
    double upAt = -1.0;
    // Counted for two seconds from the first tick, four seconds or more after the screen came
    // up, at which the engine reports nothing moving: a fallen character has rolled to a stop
    // by then on an idle machine, and later on a loaded one, whose ticks cover fewer steps.
    // A screen that never settles is never counted, and fails below.
    double stillFrom = -1.0, lastTick = -1.0;
    bool lastWasStill = false;
    uint64_t ticksStill = 0;
    double pressedAt = -1.0;
    bool played = false;
    bool counted = false;
    Run(24.0, [&](double now) {
      GameController* gc = hub();
      if (!gc) return true;
      const auto up = [](const engine::Ref<engine::GameObject>& o) {
        return o && o->activeInHierarchy();
      };
      const engine::Ref<engine::GameObject>& target = screen == Screen::Start   ? gc->StartScreen
                                                      : screen == Screen::Pause ? gc->PausePanel
                                                                                : gc->GameOverPanel;
      if (up(target)) {
        if (upAt < 0.0) upAt = now;
        const bool still = !engine_->activity().moving;
        // A still tick after a still one: the loop may have slept in between, still all along.
        if (stillFrom < 0.0 && now >= upAt + 4.0 && still) {
          stillFrom = lastWasStill ? std::max(upAt + 4.0, lastTick) : now;
        }
        if (stillFrom >= 0.0 && now < stillFrom + 2.0) ++ticksStill;
        counted = stillFrom >= 0.0 && now >= stillFrom + 2.0;
        lastTick = now;
        lastWasStill = still;
        return !counted;
      }
      if (!played && up(gc->StartScreen)) {
        played = Tap(*gc->StartScreen, "PlayButton");
        return true;
      }
      PlayerController* player = engine_->FindObjectOfType<PlayerController>();
      if (!player || up(gc->StartScreen)) return true;
      if (screen == Screen::Pause) {
        if (player->canJump) pointer_->Back();
      } else if (pressedAt < 0.0 && player->canJump) {
        // A charge held far too long flies over the next block.
        pointer_->Press(*pointer_->FindFreePoint());
        pressedAt = now;
      } else if (pointer_->held() && now > pressedAt + 1.5) {
        pointer_->Release();
      }
      return true;
    });
    ASSERT_GE(upAt, 0.0) << "the screen never came up";
    ASSERT_TRUE(counted) << "the screen never settled, or the run ended before two still "
                            "seconds were counted";
    // A timed service answer may wake it now and then: a wake and a look each.
    EXPECT_LE(ticksStill, 6u) << "a still screen kept ticking";
  }
}

}  // namespace
}  // namespace tessaro::test
