// The game's shared state: preference-backed properties, the sound gate and the vector text.
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppIdentity.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/ConstantVariable.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

class ConstantVariableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log goes into the test's own folder, where the range test reads it back as
    // "tessaro.log"; the name constant has to agree with that.
    engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{
        .dataDir = dir_.path(), .seed = 1, .logToStderr = false, .logFileName = app::kLogFileName});
    // Binds directly, without registering scenes: these tests need the preferences and the
    // engine's systems, not the game's screens.
    ConstantVariable::Bind(*engine_);
  }
  // Runs while engine_ is still alive; the member is destroyed only after TearDown.
  void TearDown() override { ConstantVariable::Unbind(*engine_); }
  TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
};

// The folder is new, so no key has been written. A Sound of 0 is the setting that lets sounds
// play, so a new player hears them.
TEST_F(ConstantVariableTest, AFreshInstallationReadsEveryDefault) {
  EXPECT_EQ(ConstantVariable::gameDifficulty(), GameDifficulty::EASY);
  EXPECT_EQ(ConstantVariable::CurrentLevel(), 0);
  EXPECT_EQ(ConstantVariable::CurrentStar(), 0);
  EXPECT_EQ(ConstantVariable::ContinueData(), "");
  EXPECT_EQ(ConstantVariable::TotalCoins(), 0);
  EXPECT_EQ(ConstantVariable::revivePotion(), 0);
  EXPECT_EQ(ConstantVariable::tutorialComplete(), 0);
  EXPECT_EQ(ConstantVariable::GetInt(keys::Sound), 0);
  EXPECT_FLOAT_EQ(ConstantVariable::GetFloat(keys::ReviewTimer), 0.0f);
}

// The key names are spelled out here instead of being taken from keys, because they are the saved
// format: renaming one would lose what players have stored. The difficulty is saved as a plain
// number, HARD as 3.
TEST_F(ConstantVariableTest, PropertiesLiveInThePreferenceStoreUnderTheirKeys) {
  ConstantVariable::set_CurrentLevel(3);
  ConstantVariable::set_CurrentStar(2);
  ConstantVariable::set_gameDifficulty(GameDifficulty::HARD);
  ConstantVariable::set_ContinueData("{}");
  engine::PreferenceStore& prefs = engine_->prefs();
  EXPECT_EQ(prefs.GetInt("Level"), 3);
  EXPECT_EQ(prefs.GetInt("Star"), 2);
  EXPECT_EQ(prefs.GetInt("gameDifficulty"), 3);
  EXPECT_EQ(prefs.GetString("ContinueData"), "{}");
  // Nothing is cached: a value written behind the property's back is what it reads.
  prefs.SetInt("TotalCoins", 42);
  EXPECT_EQ(ConstantVariable::TotalCoins(), 42);
}

// Values whose checksums are sound but which the game never stores read as the nearest value
// it can have stored, or the default, and each key says so once in the log.
TEST_F(ConstantVariableTest, StoredValuesBeyondTheirRangeReadAsTheNearestValidOne) {
  engine::PreferenceStore& prefs = engine_->prefs();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Each row fills the value that fits its key's type and leaves the other at 0. The expected
  // value is a double, which holds both an int and a float exactly. Negative counts and times read
  // as 0, and so do NaN and the infinities. A difficulty is not clamped: 99 reads as 1, the
  // default, and not as the highest level.
  const struct {
    PrefKey key;
    int storedInt;
    float storedFloat;
    double read;
  } cases[] = {
      {keys::TotalCoins, -5, 0, 0},      {keys::revivePotion, -1, 0, 0},
      {keys::gameDifficulty, 99, 0, 1},  {keys::gameDifficulty, -3, 0, 1},
      {keys::Level, -2, 0, 0},           {keys::HighScore, INT_MIN, 0, 0},
      {keys::ReviewTimer, 0, kInf, 0},   {keys::FirstAdTime, 0, std::nanf(""), 0},
      {keys::FirstAdTime, 0, -kInf, 0},  {keys::ReviewTimer, 0, -30.0f, 0},
      {keys::TotalCoins, 1234, 0, 1234}, {keys::ReviewTimer, 0, 45.0f, 45},
  };
  // The rows run in order on one store, so a later row for the same key overwrites the earlier
  // one. The log checks below depend on that order.
  for (const auto& c : cases) {
    if (c.key.type == PrefType::Int) {
      prefs.SetInt(c.key.name, c.storedInt);
      EXPECT_EQ(ConstantVariable::GetInt(c.key), c.read) << c.key.name << " " << c.storedInt;
    } else {
      prefs.SetFloat(c.key.name, c.storedFloat);
      EXPECT_EQ(ConstantVariable::GetFloat(c.key), c.read) << c.key.name << " " << c.storedFloat;
    }
  }
  // The last difficulty written was -3, so this reads a bad value through the typed property too.
  EXPECT_EQ(ConstantVariable::gameDifficulty(), GameDifficulty::EASY);
  const std::string log = [&] {
    std::ifstream in(dir_.path() / "tessaro.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  size_t said = 0;
  // Each search starts one past the last hit; starting at the hit itself would find it again
  // without end.
  for (size_t at = log.find("never stores"); at != std::string::npos;
       at = log.find("never stores", at + 1)) {
    ++said;
  }
  // Ten of the twelve rows are out of range, but gameDifficulty, ReviewTimer and FirstAdTime have
  // two each, which leaves seven keys.
  EXPECT_EQ(said, 7u) << log;  // once for each of the seven keys read out of range
  // 99 comes before -3 in the table, so it is the value the single message for this key reports.
  EXPECT_NE(log.find("\"gameDifficulty\" holds 99"), std::string::npos) << log;
}

TEST_F(ConstantVariableTest, PlaySoundPlaysOnlyWhileTheSoundSettingIsZero) {
  engine::Scene& scene = engine_->activeScene();
  auto& source = scene.CreateObject("Speaker").AddComponent<engine::AudioSource>();
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = "ping";
  // The samples are all zero: the test reads the list of audio events, not the sound.
  clip->samples.assign(44100, 0);
  auto other = std::make_shared<engine::AudioClip>(*clip);
  other->name = "pong";
  // Counts the play events since the engine started. The total never goes down, so each step is
  // judged by how far it has grown.
  const auto plays = [&] {
    size_t n = 0;
    for (const auto& e : engine_->audio().silent()->events()) n += e.play;
    return n;
  };
  // The expected total runs 1, 1, 1, 2. The 7 shows that any value but zero mutes, and the last
  // row that sound comes back once the setting is zero again.
  const std::pair<int, bool> cases[] = {{0, true}, {1, false}, {7, false}, {0, true}};
  size_t expected = 0;
  for (const auto& [setting, plays_] : cases) {
    ConstantVariable::SetInt(keys::Sound, setting);
    ConstantVariable::playSound(source, clip);
    expected += plays_;
    EXPECT_EQ(plays(), expected) << "Sound = " << setting;
  }
  // A new clip on a playing source cuts the old one off.
  ConstantVariable::playSound(source, other);
  EXPECT_EQ(source.clip, other);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(engine_->audio().silent()->events().back().clip, "pong");
}

TEST_F(ConstantVariableTest, ThePointerIsOverTheInterfaceOverAnyElementThatTakesHits) {
  engine::Scene& scene = engine_->activeScene();
  engine::GameObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<engine::Canvas>().PlaceRoot();
  engine::GameObject& label = scene.CreateObject("Label", &canvas.transform());
  label.AddComponent<engine::RectTransform>().sizeDelta = {200.0f, 100.0f};
  auto& text = label.AddComponent<engine::Text>();  // a label that does nothing when touched
  // The label is 200 wide around the centre, so it reaches 100 to each side and a point 300 to the
  // right is clear of it.
  const glm::vec2 centre = engine_->ui().canvasSize() / 2.0f;
  const std::tuple<glm::vec2, bool, bool> cases[] = {
      {centre, true, true},
      {centre + glm::vec2(300.0f, 0.0f), true, false},
      {centre, false, false},  // told not to take hits
  };
  for (const auto& [at, takesHits, over] : cases) {
    text.raycastTarget = takesHits;
    // The move is only queued here and takes effect in the Tick, so the question has to be asked
    // after the frame.
    engine_->input().QueuePointerMove(at);
    engine_->Tick(1.0f / 60.0f);
    EXPECT_EQ(ConstantVariable::IsPointerOverUIObject(), over);
  }
}

// The reference the writer is held to: seven significant digits, no trailing zeros, a capital E. A
// finite float needs at most 13 characters, as in -1.234568E-05, so the buffer has ample room.
std::string PrintfG7(float v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(v));
  return buffer;
}

// Compares the writer with printf over random vectors, then reads the text back. The seed is
// fixed, so a failing vector comes up again on the next run.
TEST(VectorTextTest, WritesLikeCPrintfAndReadsItBack) {
  EXPECT_EQ(ConstantVariable::Vecter3Tostring({1.5f, -2.0f, 0.0f}), "1.5,-2,0");
  // snprintf follows the process locale and the writer does not, so the two can agree only under
  // the C locale.
  std::setlocale(LC_NUMERIC, "C");
  std::mt19937 random(11);
  std::uniform_real_distribution<float> mantissa(-10.0f, 10.0f);
  std::uniform_int_distribution<int> exponent(-9, 9);
  for (int i = 0; i < 5000; ++i) {
    // x spans many powers of ten, up to 1e10 in size, to reach both the plain and the exponent
    // form; y and z stay in everyday ranges.
    const glm::vec3 v{mantissa(random) * std::pow(10.0f, float(exponent(random))), mantissa(random),
                      mantissa(random) * 1000.0f};
    const std::string text = ConstantVariable::Vecter3Tostring(v);
    ASSERT_EQ(text, PrintfG7(v.x) + "," + PrintfG7(v.y) + "," + PrintfG7(v.z));
    const glm::vec3 back = ConstantVariable::stringToVecter3(text);
    for (int k = 0; k < 3; ++k) {
      // Seven digits can be off by half a unit in the last place, at worst about 5e-7 of the
      // value. The tolerance of 1e-6 covers that and the rounding to float.
      ASSERT_NEAR(back[k], v[k], std::abs(v[k]) * 1e-6f) << text;
    }
  }
}

TEST(VectorTextTest, WrittenTextReadAndWrittenAgainIsExactlyTheSameText) {
  // A stored position survives any number of resumes letter for letter, not merely close:
  // the text the writer gives is read back to a number that writes the same text.
  std::vector<std::string> texts = {"0,0,0",
                                    "1.5,-2,0",
                                    "-3.25,1.2,17.84375",
                                    "0.1,0.2,0.3",
                                    "123.4567,-0.0001,1E+07",
                                    "-1.234568E+07,5E-05,6",
                                    "-12.04719,2.6,-0.7500001"};
  std::mt19937 random(5);
  std::uniform_real_distribution<float> mantissa(-10.0f, 10.0f);
  std::uniform_int_distribution<int> exponent(-9, 9);
  for (int i = 0; i < 5000; ++i) {
    const glm::vec3 v{mantissa(random) * std::pow(10.0f, float(exponent(random))),
                      mantissa(random) * 100.0f, mantissa(random) * 0.01f};
    texts.push_back(ConstantVariable::Vecter3Tostring(v));
  }
  // The texts listed by hand must already be in the writer's own form. "1.50" would come back as
  // "1.5" and fail here although nothing was lost.
  for (const std::string& text : texts) {
    ASSERT_EQ(ConstantVariable::Vecter3Tostring(ConstantVariable::stringToVecter3(text)), text);
  }
}

// Pins the borders of the plain form. 1234567 has seven digits and is written in full; 12345678
// has eight, so it is rounded to seven and takes an exponent. On the small side 0.0001 is still
// plain and 0.00001 is not.
TEST(VectorTextTest, UsesExponentFormsOutsideTheirPlainRange) {
  const std::pair<glm::vec3, const char*> cases[] = {
      {{1.0e7f, 0.0001f, 0.00001f}, "1E+07,0.0001,1E-05"},
      {{1234567.0f, 12345678.0f, -0.5f}, "1234567,1.234568E+07,-0.5"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(ConstantVariable::Vecter3Tostring(v), text);
}

// German writes the decimal mark as a comma, which is also the separator here: "1.5,-2.25,0" would
// turn into "1,5,-2,25,0" and read as other numbers. Without that locale there is nothing to show,
// so the test is skipped.
TEST(VectorTextTest, IgnoresTheProcessLocale) {
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE")) {
    GTEST_SKIP() << "no German locale installed";
  }
  EXPECT_EQ(ConstantVariable::Vecter3Tostring({1.5f, -2.25f, 0.0f}), "1.5,-2.25,0");
  EXPECT_EQ(ConstantVariable::stringToVecter3("1.5,-2.25,0"), glm::vec3(1.5f, -2.25f, 0.0f));
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one.
  std::setlocale(LC_ALL, "C");
}

// Further numbers are ignored, and spaces, a plus sign and either case of the exponent are
// accepted. With fewer than three numbers the whole vector is zero: "1,2" does not give (1, 2, 0).
// The comparison is exact, so -3e-1 must read as the very float that -0.3f is.
TEST(VectorTextTest, ReadsTheFirstThreeNumbersOfAnyCommaList) {
  const std::pair<const char*, glm::vec3> cases[] = {
      {"1,2,3,4", {1, 2, 3}},
      {" 1.5 , +2E+01,-3e-1", {1.5f, 20.0f, -0.3f}},
      {"1,2", {0, 0, 0}},
      {"a,b,c", {0, 0, 0}},
  };
  for (const auto& [text, v] : cases) EXPECT_EQ(ConstantVariable::stringToVecter3(text), v) << text;
}

}  // namespace
}  // namespace tessaro::test
