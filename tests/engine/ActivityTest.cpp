// The engine's answer to "may the window sleep?": what counts as moving, and when the next
// timed event is due.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "engine/fx/ParticleSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenSystem.h"
#include "tests/engine/EngineFixture.h"

namespace engine_test {
namespace {

using engine::Activity;

engine::Routine WaitThenNote(Probe& p, float seconds) {
  co_await engine::WaitForSeconds{seconds};
  p.Note("woke");
}

engine::Routine EveryFrame(Probe& p) {
  for (;;) {
    co_await engine::WaitForEndOfFrame{};
    p.Note("frame");
  }
}

class ActivityTest : public EngineTest {
 protected:
  engine::GameObject& Object() {
    engine::GameObject* made = nullptr;
    Load("S", [&made](engine::Scene& s) { made = &s.CreateObject("thing"); });
    return *made;
  }
};

TEST_F(ActivityTest, AStillSceneIsNotMovingAndHasNoTimedEvent) {
  Object();
  Tick(2);
  const Activity a = engine().activity();
  EXPECT_FALSE(a.moving);
  EXPECT_FALSE(a.nextDue.has_value());
}

TEST_F(ActivityTest, ATweenMovesUntilItEnds) {
  engine::GameObject& o = Object();
  Tick();
  engine().tweens().LocalMoveX(o.transform(), 3.0f, 0.5f);
  EXPECT_TRUE(engine().activity().moving);
  Tick(40);
  EXPECT_FALSE(engine().activity().moving);
  EXPECT_FLOAT_EQ(o.transform().localPosition().x, 3.0f);
}

TEST_F(ActivityTest, ARoutineWaitingForSecondsIsATimedEventThatOneLongFrameReaches) {
  engine::GameObject& o = Object();
  Probe& p = AddProbe(o, "P");
  Tick();
  Take();
  const double start = engine().time().time;
  p.StartCoroutine(WaitThenNote(p, 2.0f));
  const Activity waiting = engine().activity();
  EXPECT_FALSE(waiting.moving) << "waiting for time is not motion";
  ASSERT_TRUE(waiting.nextDue.has_value());
  EXPECT_NEAR(*waiting.nextDue, engine().time().unscaledTime + 2.0, 1e-6);
  EXPECT_NEAR(start + 2.0, engine().time().time + 2.0, 1e-6);
  // What a sleeping window does: one frame as long as the wait, then the frame that starts
  // at the event.
  Tick(1, static_cast<float>(*waiting.nextDue - engine().time().unscaledTime));
  EXPECT_TRUE(engine().activity().nextDue.has_value());
  Tick(1, 0.0f);
  std::vector<std::string> notes = Take();
  EXPECT_NE(std::find(notes.begin(), notes.end(), "P.woke"), notes.end());
  EXPECT_FALSE(engine().activity().nextDue.has_value());
}

TEST_F(ActivityTest, ARoutineResumingEveryFrameMoves) {
  engine::GameObject& o = Object();
  Probe& p = AddProbe(o, "P");
  Tick();
  p.StartCoroutine(EveryFrame(p));
  EXPECT_TRUE(engine().activity().moving);
  o.SetActive(false);  // its routines end with it
  EXPECT_TRUE(engine().activity().moving) << "the next frame shows it hidden";
  Tick();
  EXPECT_FALSE(engine().activity().moving);
}

TEST_F(ActivityTest, AHeldPointerMovesUntilReleased) {
  Object();
  engine().input().QueuePointerDown({10, 10});
  Tick();
  EXPECT_TRUE(engine().activity().moving);
  engine().input().QueuePointerUp({10, 10});
  Tick();
  EXPECT_FALSE(engine().activity().moving);
}

TEST_F(ActivityTest, APlayingParticleEffectMovesUntilItStops) {
  engine::GameObject& o = Object();
  auto& particles = o.AddComponent<engine::ParticleSystem>();
  particles.duration = 0.2f;
  Tick();
  particles.Play();
  EXPECT_TRUE(engine().activity().moving);
  Tick(30);
  EXPECT_FALSE(particles.isPlaying());
  EXPECT_FALSE(engine().activity().moving);
}

TEST_F(ActivityTest, AFallingBodyMovesAndALandedOneDoesNot) {
  engine::GameObject* body = nullptr;
  Load("S", [&body](engine::Scene& s) {
    engine::GameObject& ground = s.CreateObject("ground");
    ground.transform().set_localScale({10, 1, 10});
    ground.AddComponent<engine::BoxCollider>();
    body = &s.CreateObject("body");
    body->transform().set_position({0, 3.0f, 0});
    body->AddComponent<engine::BoxCollider>();
    body->AddComponent<engine::Rigidbody>();
  });
  Tick(2);
  EXPECT_TRUE(engine().activity().moving) << "a body in free fall";
  Tick(240);
  EXPECT_FALSE(engine().activity().moving) << "a body at rest on the ground";
  EXPECT_NEAR(body->transform().position().y, 1.0f, 0.05f);
}

// Game time and unscaled time part at a pause: a routine's wait is due in unscaled time
// counted from the resume, and nothing of it is due while paused.
TEST_F(ActivityTest, ARoutineWaitIsDueInUnscaledTimeAndNotWhilePaused) {
  engine::GameObject& o = Object();
  Probe& p = AddProbe(o, "P");
  Tick();
  engine().set_paused(true);
  Tick(30);  // half a second of pause before the wait begins
  p.StartCoroutine(WaitThenNote(p, 1.0f));
  EXPECT_FALSE(engine().activity().nextDue.has_value()) << "a paused routine is never due";
  engine().set_paused(false);
  Tick(61);  // game time runs again: the frame that starts a second on resumes the wait
  const std::vector<std::string> notes = Take();
  EXPECT_NE(std::find(notes.begin(), notes.end(), "P.woke"), notes.end());
}

// What a component keeps in Update on its own clock (a countdown under a pause) reaches the
// report only by being said, and is said again each frame.
class Countdown : public engine::Behaviour<Countdown> {
 public:
  float left = 3.0f;

 protected:
  void Update() override {
    left -= engine().time().unscaledDeltaTime;
    if (left > 0.0f) engine().DueIn(left);
  }
};

TEST_F(ActivityTest, ACountdownUnderAPauseIsDueWhenItSaysSoAndOnlyThen) {
  engine::GameObject& o = Object();
  Countdown& countdown = o.AddComponent<Countdown>();
  engine().set_paused(true);
  Tick();
  const Activity a = engine().activity();
  EXPECT_FALSE(a.moving);
  ASSERT_TRUE(a.nextDue.has_value()) << "a pause must not hide what runs on unscaled time";
  EXPECT_NEAR(*a.nextDue - engine().time().unscaledTime, countdown.left, 1e-4);
  // One long frame covers the wait, as a window does after sleeping.
  Tick(1, static_cast<float>(*a.nextDue - engine().time().unscaledTime));
  EXPECT_LE(countdown.left, 1e-4f);
  EXPECT_FALSE(engine().activity().nextDue.has_value());
}

TEST_F(ActivityTest, KeepMovingHoldsForTheFrameAfterItIsSaid) {
  Object();
  engine().KeepMoving();
  EXPECT_TRUE(engine().activity().moving) << "said between frames";
  Tick();
  EXPECT_FALSE(engine().activity().moving) << "not said again";
}

TEST_F(ActivityTest, AWakeFromAnotherThreadMovesAndSignalsTheLoop) {
  Object();
  Tick();
  std::atomic<int> signals{0};
  engine().set_wakeSignal([&signals] { ++signals; });
  std::thread([this] { engine().Wake(); }).join();
  EXPECT_EQ(signals.load(), 1);
  EXPECT_TRUE(engine().activity().moving);
  Tick();
  EXPECT_FALSE(engine().activity().moving);
  engine().set_wakeSignal(nullptr);
}

TEST_F(ActivityTest, APendingSceneLoadMoves) {
  Load("Still", [](engine::Scene& s) { s.CreateObject("thing"); });
  engine().LoadSceneAsync("Still");
  EXPECT_TRUE(engine().activity().moving);
  Tick();
  EXPECT_FALSE(engine().activity().moving);
}

}  // namespace
}  // namespace engine_test
