// The boot scene: language, daily reward, review request, and the scene it hands over to.
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "game/core/ConstantVariable.h"
#include "game/flow/StartHandler.h"
#include "game/scenes/Scenes.h"
#include "tests/support/Environment.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

// The fields up to tutorialComplete set the stage; the rest, from reward on, are the expected
// results. The defaults stand for an uneventful launch, so a case names just what matters to it.
// The cases use designated initialisers, which must follow the order of declaration: moving a
// field here means moving it in the cases too.
struct BootCase {
  const char* name;
  std::optional<const char*> storedDate;  // "PlayDate" before the launch; none: never written
  const char* now;                        // the device's local date and time at the launch
  const char* locale;
  int showReview = 0;
  int tutorialComplete = 0;
  bool reward = false;
  const char* dateAfter = "";  // "PlayDate" after the launch
  int language = 0;
  bool review = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BootCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const BootCase& c, std::ostream* out) {
  *out << c.name;
}

class BootTest : public ::testing::TestWithParam<BootCase> {
 protected:
  void SetUp() override {
    // Local time is made equal to UTC before the engine exists, so that the day boundaries in the
    // cases do not depend on the machine's zone or on daylight saving.
    env_.Set("TZ", "UTC0");
    // The flags are static and would otherwise carry over from one case to the next in the same
    // process.
    ConstantVariable::ResetFlags();
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineConfig{.dataDir = dir_.path(), .seed = 3, .logToStderr = false});
    // The tests use ConstantVariable after this without a Bind of their own, so the binding must
    // be in place by the time this returns.
    RegisterScenes(*engine_);
  }
  void TearDown() override {
    // Unbinding comes first because it takes the engine by reference, and the static state
    // outlives the engine that the next line destroys.
    ConstantVariable::Unbind(*engine_);
    engine_.reset();
  }

  // Sets a clock that stands at the given second, which lets a case compare the stored date to the
  // second. The assertion comes before the dereference, so a mistyped date in a case is reported
  // by its text.
  void SetNow(const char* localDateTime) {
    const auto now = engine_->device().ParseLocalDateTime(localDateTime);
    ASSERT_TRUE(now) << localDateTime;
    engine_->device().set_clock(std::make_unique<engine::FixedClock>(*now));
  }

  Environment env_;
  TempDir dir_;
  // Declared after dir_ and so destroyed before it: an engine still held at the end goes before
  // the folder it keeps its data in.
  std::unique_ptr<engine::Engine> engine_;
};

// Everything the boot scene reads is put in place before LoadScene. Its decisions are checked at
// once, while it is still the active scene; only then do frames run and the next scene take over.
TEST_P(BootTest, DecidesOncePerLaunchAndHandsOverToTheGame) {
  const BootCase& c = GetParam();
  // By the gettext convention LANGUAGE outranks LC_ALL, so a value from the developer's shell
  // could hide the locale of the case.
  env_.Set("LANGUAGE", nullptr);
  env_.Set("LC_ALL", c.locale);
  SetNow(c.now);
  // With no stored date the key is left absent, which is not the same start as an empty or damaged
  // value.
  if (c.storedDate) ConstantVariable::SetString(keys::PlayDate, *c.storedDate);
  ConstantVariable::SetInt(keys::ShowReview, c.showReview);
  ConstantVariable::set_tutorialComplete(c.tutorialComplete);

  engine_->LoadScene(kBootScene);
  EXPECT_EQ(engine_->activeScene().name(), kBootScene);
  EXPECT_EQ(ConstantVariable::giveReward, c.reward);
  // In the cases below the stored date moves exactly when a reward is given. ClockSetBack shows
  // why it otherwise stays: launched on the 22nd with the 23rd stored, it keeps the 23rd, so
  // putting the clock right again counts as the same day and pays nothing.
  EXPECT_EQ(ConstantVariable::GetString(keys::PlayDate), c.dateAfter);
  EXPECT_EQ(ConstantVariable::getLanguage, c.language);
  // Only a stored 1 asks for a review; 0 and 2 do not.
  EXPECT_EQ(ConstantVariable::needToShowReview, c.review);

  // The handover needs frames to run. Three leave it some room, so the test does not pin the exact
  // frame.
  for (int i = 0; i < 3; ++i) engine_->Tick(1.0f / 60.0f);
  // A player who has never finished the tutorial is taught the jump first.
  EXPECT_EQ(engine_->activeScene().name(), c.tutorialComplete == 0 ? kTutorialScene : kGameScene);
}

// The dates show that calendar days count, not elapsed hours. SameDay launches almost 24 hours
// after the stored time and gets nothing; NextDayAMinuteAfterMidnight launches two minutes after
// it and is rewarded. The locale cases store a time from the same morning, which keeps the reward
// out of the picture. FirstLaunch and ShowReviewOne leave tutorialComplete at 0 and so are the two
// that end in the tutorial.
INSTANTIATE_TEST_SUITE_P(
    Launches, BootTest,
    ::testing::Values(BootCase{.name = "FirstLaunch",
                               .storedDate = std::nullopt,
                               .now = "2026-12-23T09:41:07",
                               .locale = "en_US.UTF-8",
                               .reward = true,
                               .dateAfter = "2026-12-23T09:41:07"},
                      BootCase{.name = "SameDay",
                               .storedDate = "2026-12-23T00:00:05",
                               .now = "2026-12-23T23:59:59",
                               .locale = "en_US.UTF-8",
                               .tutorialComplete = 1,
                               .reward = false,
                               .dateAfter = "2026-12-23T00:00:05"},
                      BootCase{.name = "NextDayAMinuteAfterMidnight",
                               .storedDate = "2026-12-22T23:59:00",
                               .now = "2026-12-23T00:01:00",
                               .locale = "en_US.UTF-8",
                               .tutorialComplete = 1,
                               .reward = true,
                               .dateAfter = "2026-12-23T00:01:00"},
                      BootCase{.name = "ClockSetBack",
                               .storedDate = "2026-12-23T10:00:00",
                               .now = "2026-12-22T10:00:00",
                               .locale = "en_US.UTF-8",
                               .tutorialComplete = 1,
                               .reward = false,
                               .dateAfter = "2026-12-23T10:00:00"},
                      // Written under another form (or damaged): counted as a first launch.
                      BootCase{.name = "UnparseableDate",
                               .storedDate = "12/23/2026 09:41:07",
                               .now = "2026-12-23T09:41:07",
                               .locale = "en_US.UTF-8",
                               .tutorialComplete = 1,
                               .reward = true,
                               .dateAfter = "2026-12-23T09:41:07"},
                      BootCase{.name = "ChineseTraditional",
                               .storedDate = "2026-12-23T08:00:00",
                               .now = "2026-12-23T09:00:00",
                               .locale = "zh_TW.UTF-8",
                               .tutorialComplete = 1,
                               .dateAfter = "2026-12-23T08:00:00",
                               .language = 1},
                      BootCase{.name = "ChineseSimplified",
                               .storedDate = "2026-12-23T08:00:00",
                               .now = "2026-12-23T09:00:00",
                               .locale = "zh_CN.UTF-8",
                               .tutorialComplete = 1,
                               .dateAfter = "2026-12-23T08:00:00",
                               .language = 1},
                      BootCase{.name = "Japanese",
                               .storedDate = "2026-12-23T08:00:00",
                               .now = "2026-12-23T09:00:00",
                               .locale = "ja_JP.UTF-8",
                               .tutorialComplete = 1,
                               .dateAfter = "2026-12-23T08:00:00",
                               .language = 0},
                      BootCase{.name = "Korean",
                               .storedDate = "2026-12-23T08:00:00",
                               .now = "2026-12-23T09:00:00",
                               .locale = "ko_KR.UTF-8",
                               .tutorialComplete = 1,
                               .dateAfter = "2026-12-23T08:00:00",
                               .language = 0},
                      BootCase{.name = "ShowReviewTwoIsNoRequest",
                               .storedDate = "2026-12-23T08:00:00",
                               .now = "2026-12-23T09:00:00",
                               .locale = "en_US.UTF-8",
                               .showReview = 2,
                               .tutorialComplete = 1,
                               .dateAfter = "2026-12-23T08:00:00",
                               .review = false},
                      BootCase{.name = "ShowReviewOne",
                               .storedDate = "2026-12-23T08:00:00",
                               .now = "2026-12-23T09:00:00",
                               .locale = "en_US.UTF-8",
                               .showReview = 1,
                               .tutorialComplete = 0,
                               .dateAfter = "2026-12-23T08:00:00",
                               .review = true}),
    [](const ::testing::TestParamInfo<BootCase>& info) { return std::string(info.param.name); });

// Runs once, apart from the Launches cases, and has no parameter: GetParam must not be called
// here.
TEST_F(BootTest, TheCommandLineLanguageOverridesTheSystemOne) {
  env_.Set("LANGUAGE", nullptr);
  env_.Set("LC_ALL", "zh_CN.UTF-8");
  // SetUp registered the scenes without a language, so a second engine is needed. The assignment
  // below builds it before it destroys the old one, and the static state must have let go of the
  // old one by then.
  ConstantVariable::Unbind(*engine_);
  engine_ = std::make_unique<engine::Engine>(
      engine::EngineConfig{.dataDir = dir_.path(), .seed = 3, .logToStderr = false});
  // Zero is a real choice here, not "none given". The system locale alone would give 1, as in the
  // ChineseSimplified case, so the 0 read below shows that the option won.
  RegisterScenes(*engine_, {.language = 0});
  engine_->LoadScene(kBootScene);
  EXPECT_EQ(ConstantVariable::getLanguage, 0);
}

// Takes language names rather than locale codes and needs no engine. An unknown or empty name
// falls back to 0.
TEST(LanguageIndexTest, EveryFormOfChineseIsOneAndEverythingElseZero) {
  for (const char* name : {"Chinese", "ChineseSimplified", "ChineseTraditional"}) {
    EXPECT_EQ(StartHandler::LanguageIndex(name), 1) << name;
  }
  for (const char* name : {"English", "Japanese", "Korean", "German", "Unknown", ""}) {
    EXPECT_EQ(StartHandler::LanguageIndex(name), 0) << name;
  }
}

}  // namespace
}  // namespace tessaro::test
