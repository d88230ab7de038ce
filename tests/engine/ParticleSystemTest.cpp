/*
 * Follows the play time of particle systems through whole engine ticks of 0.1 s. Effects made by
 * one test stay in its scene, so those of earlier table rows go on ticking beside the one being
 * measured.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/fx/ParticleSystem.h"
#include "tests/engine/UiTestWorld.h"

namespace engine {
namespace {

// ScratchDir is a base so that it is built before the engine member, which takes dir(), and
// destroyed after it.
class ParticleSystemTest : public ::testing::Test, private testing::ScratchDir {
 protected:
  ParticleSystemTest() : engine({.dataDir = dir(), .seed = 1, .logToStderr = false}) {}
  // Frames of 0.1 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(0.1f);
  }
  ParticleSystem& Make(float duration, bool loop, bool playOnEnable) {
    GameObject& o = engine.activeScene().CreateObject("Effect");
    // Switched off while it is set up, so that the enabling below already sees playOnEnable and
    // the duration.
    o.SetActive(false);
    auto& fx = o.AddComponent<ParticleSystem>();
    fx.duration = duration;
    fx.loop = loop;
    fx.playOnEnable = playOnEnable;
    o.SetActive(true);
    return fx;
  }
  Engine engine;
};

struct RunCase {
  const char* name;
  float duration;
  bool loop;
  int frames;
  bool playing;
  float time;
};

TEST_F(ParticleSystemTest, CountsItsTimeAndStopsAtItsDurationUnlessLooping) {
  // Twelve frames pass the end and hold at 1.0; thirteen looping frames wrap to 1.3 - 1.0 = 0.3.
  const std::vector<RunCase> cases = {
      {"running", 1.0f, false, 5, true, 0.5f},
      {"ended", 1.0f, false, 12, false, 1.0f},
      {"looping", 1.0f, true, 13, true, 0.3f},
      {"no duration", 0.0f, false, 1, false, 0.0f},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem& fx = Make(c.duration, c.loop, true);
    EXPECT_TRUE(fx.isPlaying());
    Frames(c.frames);
    EXPECT_EQ(fx.isPlaying(), c.playing);
    EXPECT_NEAR(fx.time(), c.time, 1e-4f);
  }
}

TEST_F(ParticleSystemTest, PlaysOnEnableOnlyWhenAskedAndStopsWhenSwitchedOff) {
  ParticleSystem& fx = Make(1.0f, false, false);
  Frames(3);
  EXPECT_FALSE(fx.isPlaying());
  fx.Play();
  Frames(2);
  EXPECT_NEAR(fx.time(), 0.2f, 1e-4f);
  fx.gameObject().SetActive(false);
  EXPECT_FALSE(fx.isPlaying());
  // Switching off rewinds to 0, whereas running out leaves the time at the duration.
  EXPECT_EQ(fx.time(), 0.0f);
}

}  // namespace
}  // namespace engine
