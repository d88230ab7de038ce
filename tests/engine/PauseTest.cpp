/*
 * Checks what a pause stops and what it leaves running, by comparing a small world with its own
 * state at the pause or with a twin that was not paused. Game time, ordinary tweens, physics and
 * waiting coroutines stand still, while Update, unscaled time, button clicks and tweens told to
 * ignore the pause go on. The engine's paused() gives the latest request, but time().paused tells
 * how the current frame ran, so a request made inside a frame shows there one tick later.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTweens.h"
#include "tests/engine/UiTestWorld.h"

namespace engine::testing {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Runs one routine that waits half a second and one that counts the ends of frames, and
// counts its Update calls.
class Waiter : public Behaviour<Waiter> {
 public:
  // Stays 0 until the half-second wait ends, so the tests read 0 as not resumed.
  uint64_t resumedAtFrame = 0;
  int endsOfFrame = 0;
  int updates = 0;

 protected:
  void Start() override {
    StartCoroutine(HalfASecond());
    StartCoroutine(EveryEndOfFrame());
  }
  void Update() override { ++updates; }

 private:
  Routine HalfASecond() {
    co_await WaitForSeconds{0.5f};
    resumedAtFrame = engine().time().frameCount;
  }
  Routine EveryEndOfFrame() {
    // Endless, but each pass suspends at the co_await, so it counts one per end of frame reached.
    for (;;) {
      co_await WaitForEndOfFrame{};
      ++endsOfFrame;
    }
  }
};

// A world with something of each kind that runs on game time, a pause-proof fade and a button.
struct PauseWorld : UiTestWorld {
  PauseWorld() {
    GameObject& mover = scene().CreateObject("Mover");
    // Lasts 60 frames, so it is still under way when the tests pause after 15.
    engine.tweens().LocalMoveX(mover.transform(), 10.0f, 1.0f).SetEase(Ease::Linear);
    // The local reference hides the member of the same name, hence this->.
    this->mover = &mover.transform();

    GameObject& ball = scene().CreateObject("Ball");
    ball.transform().set_position({0, 10, 0});
    ball.AddComponent<SphereCollider>();
    // Nothing lies below the ball, so it keeps falling for as long as physics runs.
    ball.AddComponent<Rigidbody>();
    this->ball = &ball.transform();

    waiter = &scene().CreateObject("Waiter").AddComponent<Waiter>();

    GameObject& button = AddImage("Resume", {.size = {200, 80}});
    // The listener holds this, so a PauseWorld must stay at its address.
    button.AddComponent<Button>().AddListener([this] { ++clicks; });
    this->button = &button;
    group = &button.AddComponent<CanvasGroup>();
  }

  Transform* mover = nullptr;
  Transform* ball = nullptr;
  Waiter* waiter = nullptr;
  GameObject* button = nullptr;
  CanvasGroup* group = nullptr;
  int clicks = 0;

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(kDt);
  }
};

TEST(PauseTest, GameTimeStandsStillWhileTheUiRuns) {
  PauseWorld w;
  w.Frames(15);
  const float moverX = w.mover->localPosition().x;
  const glm::vec3 ball = w.ball->position();
  const double gameTime = w.engine.time().time;
  const double wallTime = w.engine.time().unscaledTime;
  const int endsOfFrame = w.waiter->endsOfFrame;
  const int updates = w.waiter->updates;
  ASSERT_GT(moverX, 0.0f);
  ASSERT_LT(ball.y, 10.0f) << "the ball has begun to fall";

  w.engine.set_paused(true);
  // Half a second is 30 frames, so the fade has time to reach exactly 0 within the 60 paused ones.
  FadeGroup(w.engine.tweens(), *w.group, 0.0f, 0.5f).SetIgnoresPause();
  ScriptedPointer pointer(w.engine);
  pointer.Tap(*w.button);
  w.Frames(60);

  EXPECT_EQ(w.mover->localPosition().x, moverX) << "a tween stands still";
  EXPECT_EQ(w.ball->position(), ball) << "a falling body stands still";
  // 75 frames are 1.25 s of wall time, so a wait measured on the wrong clock would have ended by
  // now.
  EXPECT_EQ(w.waiter->resumedAtFrame, 0u) << "a WaitForSeconds routine does not resume";
  EXPECT_EQ(w.waiter->endsOfFrame, endsOfFrame) << "nor does one waiting for the frame's end";
  EXPECT_EQ(w.engine.time().time, gameTime);
  EXPECT_EQ(w.engine.time().deltaTime, 0.0f);
  EXPECT_TRUE(w.engine.time().paused);
  EXPECT_FLOAT_EQ(w.engine.time().unscaledDeltaTime, kDt);
  EXPECT_NEAR(w.engine.time().unscaledTime, wallTime + 60 * kDt, 1e-6);
  EXPECT_EQ(w.clicks, 1) << "a button still clicks";
  EXPECT_EQ(w.waiter->updates, updates + 60) << "Update still runs";
  EXPECT_EQ(w.group->alpha, 0.0f) << "a tween set to ignore the pause plays on";
}

TEST(PauseTest, ResumingGoesOnExactlyWhereItStood) {
  // Two identical worlds: after the pause, both must agree exactly at equal game time, with no
  // tolerance for drift.
  PauseWorld plain, paused;
  plain.Frames(15);
  paused.Frames(15);
  paused.engine.set_paused(true);
  paused.Frames(45);
  paused.engine.set_paused(false);
  // 15 + 45 frames make one second of game time, which takes both worlds past the half-second
  // wait.
  for (int frame = 0; frame < 45; ++frame) {
    plain.Frames(1);
    paused.Frames(1);
    ASSERT_EQ(paused.mover->localPosition(), plain.mover->localPosition()) << "frame " << frame;
    ASSERT_EQ(paused.ball->position(), plain.ball->position()) << "frame " << frame;
    ASSERT_EQ(paused.engine.time().time, plain.engine.time().time) << "frame " << frame;
    ASSERT_EQ(paused.waiter->endsOfFrame, plain.waiter->endsOfFrame) << "frame " << frame;
  }
  ASSERT_NE(plain.waiter->resumedAtFrame, 0u);
  // frameCount goes on during the pause, so the paused world resumes 45 frame numbers later.
  EXPECT_EQ(paused.waiter->resumedAtFrame, plain.waiter->resumedAtFrame + 45)
      << "the half-second wait ends after the same game time";
}

TEST(PauseTest, APauseAskedForInAFrameStartsWithTheNext) {
  PauseWorld w;
  w.button->GetComponent<Button>()->AddListener([&] { w.engine.set_paused(true); });
  w.Frames(1);
  // The pointer is a temporary, yet its tap is still carried out in the next tick.
  ScriptedPointer(w.engine).Tap(*w.button);
  const float before = w.mover->localPosition().x;
  w.Frames(1);
  EXPECT_TRUE(w.engine.paused());
  EXPECT_FALSE(w.engine.time().paused) << "the frame of the click ran unpaused";
  EXPECT_GT(w.mover->localPosition().x, before);
  const float atPause = w.mover->localPosition().x;
  w.Frames(1);
  EXPECT_TRUE(w.engine.time().paused);
  EXPECT_EQ(w.mover->localPosition().x, atPause);
}

TEST(PauseTest, TheScriptedBackIsSeenInTheNextFrameOnly) {
  PauseWorld w;
  ScriptedPointer pointer(w.engine);
  pointer.Back();
  // Back only queues the press; input shows it once a tick has run, and the tick after that clears
  // it.
  EXPECT_FALSE(w.engine.input().backPressed());
  w.Frames(1);
  EXPECT_TRUE(w.engine.input().backPressed());
  w.Frames(1);
  EXPECT_FALSE(w.engine.input().backPressed());
}

}  // namespace
}  // namespace engine::testing
