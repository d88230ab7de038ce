/*
 * Runs tweens in a real engine with an empty scene and steps the frames by hand, so that values
 * can be checked at exact times. A tween started on an object waits out its delay, reads its start
 * value, writes an eased value each frame, and runs its completion once all tweens of that frame
 * have moved. The tests fix where each kind ends, what it does on the way, and what happens when
 * it is killed, its target dies, the scene is replaced or the engine is paused. Expected numbers
 * depend on the frame length and on the default ease, which reaches 0.75 at half time.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Ease;
using engine::Transform;

// Twenty frames make a second, so a tween of 0.5 s ends on its tenth frame.
constexpr float kDt = 0.05f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same orientation: q and -q turn alike.
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected) {
  // The dot product is the cosine of half the angle between the two, so this tolerance lets about
  // 1.6 degrees pass.
  EXPECT_NEAR(std::abs(glm::dot(glm::normalize(actual), glm::normalize(expected))), 1.0f, 1e-4f);
}

// An empty component, used only as an owner that delayed calls can be tied to.
struct Probe : engine::Behaviour<Probe> {};

// An engine with an empty live scene "T".
class World {
 public:
  explicit World(uint32_t seed = 1)
      : engine_({.dataDir = dir_.path(), .seed = seed, .logToStderr = false}) {
    engine_.RegisterScene("T", [](engine::Scene&) {});
    // The tests create objects before the first frame, so the scene has to be live when the
    // constructor returns.
    engine_.LoadScene("T");
  }

  // The position is relative to the parent, if there is one. The scene owns the object; the
  // reference lasts until the object is destroyed or the scene unloads.
  Transform& Make(const std::string& name, glm::vec3 localPosition = glm::vec3(0.0f),
                  Transform* parent = nullptr) {
    engine::GameObject& object = engine_.activeScene().CreateObject(name, parent);
    object.transform().set_localPosition(localPosition);
    return object.transform();
  }
  void Frames(int count, float dt = kDt) {
    for (int i = 0; i < count; ++i) engine_.Tick(dt);
  }
  engine::Engine& engine() { return engine_; }
  engine::TweenSystem& tweens() { return engine_.tweens(); }

 private:
  // Declared before the engine, which takes its path on construction and must be gone before the
  // directory is.
  tessaro::test::TempDir dir_;
  engine::Engine engine_;
};

class TweenTest : public testing::Test {
 protected:
  World world_;
  // Refers into world_, so it has to be declared after it.
  engine::TweenSystem& tweens_ = world_.tweens();
};

TEST(EaseTest, EveryEaseStartsAtZeroEndsAtOneAndHasItsMidValue) {
  struct Case {
    Ease ease;
    float atHalf;
  };
  // Examples: InQuad gives 0.5 * 0.5 = 0.25, OutCubic 1 - 0.125 = 0.875, InSine 1 - cos 45° =
  // 0.2929. OutBack and OutElastic are above 1 here because they overshoot before they settle.
  const Case cases[] = {
      {Ease::Linear, 0.5f},         {Ease::InQuad, 0.25f},       {Ease::OutQuad, 0.75f},
      {Ease::InOutQuad, 0.5f},      {Ease::InCubic, 0.125f},     {Ease::OutCubic, 0.875f},
      {Ease::InOutCubic, 0.5f},     {Ease::InSine, 0.2928932f},  {Ease::OutSine, 0.7071068f},
      {Ease::InOutSine, 0.5f},      {Ease::OutBack, 1.0876975f}, {Ease::OutElastic, 1.015625f},
      {Ease::OutBounce, 0.765625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    // Compared exactly: a tween has to land on its end value with no rounding left over.
    EXPECT_EQ(engine::Evaluate(c.ease, 0.0f), 0.0f);
    EXPECT_EQ(engine::Evaluate(c.ease, 1.0f), 1.0f);
    EXPECT_NEAR(engine::Evaluate(c.ease, 0.5f), c.atHalf, 1e-5f);
    // Progress outside 0 to 1 is held at the nearer end, also for the eases that overshoot in
    // between.
    EXPECT_EQ(engine::Evaluate(c.ease, -0.5f), 0.0f);
    EXPECT_EQ(engine::Evaluate(c.ease, 2.0f), 1.0f);
  }
}

TEST_F(TweenTest, EachKindEndsOnItsEndValueWhenItsDurationHasPassed) {
  // A parent that is moved, turned and scaled tells world and local values apart.
  Transform& parent = world_.Make("parent", {10.0f, 0.0f, 0.0f});
  parent.set_localEulerAngles({0.0f, 90.0f, 0.0f});
  parent.set_localScale(glm::vec3(2.0f));
  struct Case {
    const char* kind;
    std::function<engine::Tween&(Transform&)> start;
    std::function<void(const Transform&)> expectEnd;
  };
  const glm::vec3 from{1.0f, 2.0f, 3.0f};
  // Kinds that work in world space are compared with a tolerance, because their result passes
  // through the parent's turn and scale. Local ones must match to the bit, and the single-axis
  // ones must leave the other two axes at their start values.
  const Case cases[] = {
      {"Move",
       [&](Transform& t) -> engine::Tween& {
         return tweens_.Move(t, {4, 5, 6}, 0.5f);
       },
       [](const Transform& t) {
         ExpectNear(t.position(), {4, 5, 6});
       }},
      {"LocalMove",
       [&](Transform& t) -> engine::Tween& {
         return tweens_.LocalMove(t, {4, 5, 6}, 0.5f);
       },
       [](const Transform& t) { EXPECT_EQ(t.localPosition(), glm::vec3(4, 5, 6)); }},
      {"LocalMoveX", [&](Transform& t) -> engine::Tween& { return tweens_.LocalMoveX(t, 7, 0.5f); },
       [](const Transform& t) { EXPECT_EQ(t.localPosition(), glm::vec3(7, 2, 3)); }},
      {"LocalMoveY", [&](Transform& t) -> engine::Tween& { return tweens_.LocalMoveY(t, 7, 0.5f); },
       [](const Transform& t) { EXPECT_EQ(t.localPosition(), glm::vec3(1, 7, 3)); }},
      {"LocalMoveZ", [&](Transform& t) -> engine::Tween& { return tweens_.LocalMoveZ(t, 7, 0.5f); },
       [](const Transform& t) { EXPECT_EQ(t.localPosition(), glm::vec3(1, 2, 7)); }},
      {"Scale",
       [&](Transform& t) -> engine::Tween& {
         return tweens_.Scale(t, {0.5f, 3, 1}, 0.5f);
       },
       [](const Transform& t) { EXPECT_EQ(t.localScale(), glm::vec3(0.5f, 3, 1)); }},
      {"PunchScale",
       [&](Transform& t) -> engine::Tween& {
         // A punch has no end value of its own: it returns to the scale it began from.
         return tweens_.PunchScale(t, {0, 0.4f, 0}, 0.5f);
       },
       [](const Transform& t) { EXPECT_EQ(t.localScale(), glm::vec3(1.0f)); }},
      {"ShakePosition",
       [&](Transform& t) -> engine::Tween& { return tweens_.ShakePosition(t, 0.5f); },
       [&](const Transform& t) { EXPECT_EQ(t.localPosition(), from); }},
      {"LocalRotateAdd",
       [&](Transform& t) -> engine::Tween& {
         return tweens_.LocalRotateAdd(t, {0, 0, 90}, 0.5f);
       },
       [](const Transform& t) {
         ExpectSameRotation(t.localRotation(), engine::EulerToQuat({0, 0, 90}));
       }},
      {"Jump",
       [&](Transform& t) -> engine::Tween& {
         return tweens_.Jump(t, {4, 5, 6}, 2, 1, 0.5f);
       },
       [](const Transform& t) {
         ExpectNear(t.position(), {4, 5, 6});
       }},
      {"To",
       [&](Transform& t) -> engine::Tween& {
         // The function receives the eased progress, which ends at 1, so the scale ends at 1 + 1 =
         // 2.
         return tweens_.To(t, 0.5f, [&t](float e) { t.set_localScale(glm::vec3(1.0f + e)); });
       },
       [](const Transform& t) { EXPECT_EQ(t.localScale(), glm::vec3(2.0f)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Transform& t = world_.Make(c.kind, from, &parent);
    int completions = 0;
    engine::Tween& tween = c.start(t).OnComplete([&] { ++completions; });
    // Nine frames reach 0.45 s of 0.5 s, so the tween must still be running; the tenth ends it.
    world_.Frames(9);
    EXPECT_TRUE(tween.active());
    EXPECT_EQ(completions, 0);
    world_.Frames(1);
    EXPECT_EQ(completions, 1);
    c.expectEnd(t);
    // An ended tween leaves the system in the frame it completes, which also keeps the rows of the
    // table apart.
    EXPECT_EQ(tweens_.activeCount(), 0u);
  }
}

TEST_F(TweenTest, DelayHoldsTheTweenAndTheStartValueIsReadWhenItStarts) {
  Transform& t = world_.Make("t");
  std::vector<float> applied;
  tweens_.LocalMove(t, {10, 0, 0}, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
  tweens_.To(t, 1.0f, [&](float e) { applied.push_back(e); }).SetDelay(0.5f);
  world_.Frames(9);
  EXPECT_TRUE(applied.empty());
  EXPECT_EQ(t.localPosition(), glm::vec3(0.0f));
  // The delay ends at 0.5 s and this is 0.45 s, so the tween has not read its start value yet.
  t.set_localPosition({4, 0, 0});  // moved while the tween waits: this is where it starts
  world_.Frames(11);
  // One second has passed, half of it moving: 4 + (10 - 4) * 0.5 = 7. Had the start been read at
  // creation, this would be 5.
  ExpectNear(t.localPosition(), {7, 0, 0});
  ASSERT_FALSE(applied.empty());
  // Even a full frame in, the default ease gives only 1 - 0.95 * 0.95 = 0.0975.
  EXPECT_LT(applied.front(), 0.1f);
  world_.Frames(10);
  EXPECT_EQ(t.localPosition(), glm::vec3(10, 0, 0));
  EXPECT_EQ(applied.back(), 1.0f);
}

TEST_F(TweenTest, PunchSwingsFirstTowardThePunchThenDiesOutAtItsBase) {
  struct Case {
    float elasticity;
    float lowestFrom, lowestTo;  // where the deepest swing below the base must lie
  };
  // Full elasticity swings back below the base by at least half the punch; with none, the scale
  // never drops below it.
  for (const Case& c : {Case{1.0f, -0.4f, -0.2f}, Case{0.0f, 0.0f, 0.0f}}) {
    SCOPED_TRACE(c.elasticity);
    Transform& t = world_.Make("block");
    // The base of 2 shows that the punch is added to the scale the object has, not to 1.
    t.set_localScale({1.0f, 2.0f, 1.0f});
    tweens_.PunchScale(t, {0.0f, 0.4f, 0.0f}, 1.0f, 10, c.elasticity).SetEase(Ease::Linear);
    std::vector<float> offsets;
    // Fine frames catch the quick swings close to their crests. The frame limit ends the loop even
    // if the tween never does.
    for (int frame = 0; frame < 200 && tweens_.activeCount() > 0; ++frame) {
      world_.Frames(1, 1.0f / 200.0f);
      offsets.push_back(t.localScale().y - 2.0f);
      EXPECT_EQ(t.localScale().x, 1.0f);
    }
    // Skips frames that have not visibly moved yet, so the sign checked next is that of the first
    // real swing.
    const auto firstMove =
        std::find_if(offsets.begin(), offsets.end(), [](float o) { return std::abs(o) > 1e-4f; });
    ASSERT_NE(firstMove, offsets.end());
    EXPECT_GT(*firstMove, 0.0f);
    const float highest = *std::max_element(offsets.begin(), offsets.end());
    const float lowest = *std::min_element(offsets.begin(), offsets.end());
    EXPECT_GT(highest, 0.3f);
    EXPECT_LE(highest, 0.4f + 1e-5f);
    EXPECT_GE(lowest, c.lowestFrom - 1e-5f);
    EXPECT_LE(lowest, c.lowestTo + 1e-5f);
    // The last quarter must already be calm: the swings die out gradually and are not cut off at
    // the end.
    float lateSwing = 0.0f;
    for (size_t i = offsets.size() * 3 / 4; i < offsets.size(); ++i) {
      lateSwing = std::max(lateSwing, std::abs(offsets[i]));
    }
    EXPECT_LT(lateSwing, 0.15f);
    EXPECT_EQ(offsets.back(), 0.0f);
  }
}

TEST_F(TweenTest, JumpRisesByItsPowerAtEachJumpsMidTimeOverAStraightLine) {
  struct Case {
    int jumps;
    float time;
    float aboveLine;
  };
  // Each jump is a parabola, 4 * power * u * (1 - u) with u its own progress. One jump at a
  // quarter of the time gives 4 * 2 * 0.25 * 0.75 = 1.5. With two jumps a quarter is the first
  // one's top, and half the time is the landing between them, at height 0.
  const Case cases[] = {{1, 0.5f, 2.0f}, {1, 0.25f, 1.5f}, {2, 0.25f, 2.0f}, {2, 0.5f, 0.0f}};
  const glm::vec3 from{1, 1, 1};
  const glm::vec3 to{5, 2, -3};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.jumps << " jumps at " << c.time);
    Transform& t = world_.Make("player", from);
    tweens_.Jump(t, to, 2.0f, c.jumps, 1.0f).SetEase(Ease::Linear);
    // Rounded, not truncated: 0.25 / 0.05 in floats may come out just under 5 and would lose a
    // frame.
    world_.Frames(static_cast<int>(std::lround(c.time / kDt)));
    // At half time the line is at (3, 1.5, -1), so a single jump puts the object at y = 3.5.
    ExpectNear(t.position(), glm::mix(from, to, c.time) + glm::vec3(0, c.aboveLine, 0));
    world_.Frames(static_cast<int>(std::lround((1.0f - c.time) / kDt)));
    EXPECT_EQ(t.position(), to);
  }
}

// The offsets of one shake from the start, frame by frame, in an engine with the given seed.
std::vector<glm::vec3> ShakePath(uint32_t seed, bool fadeOut) {
  // A world of its own gives each path a random sequence that starts from the seed, whatever ran
  // before.
  World world(seed);
  Transform& t = world.Make("label", {3, 4, 5});
  world.tweens().ShakePosition(t, 1.0f, 0.5f, 10, 90.0f, false, fadeOut).SetEase(Ease::Linear);
  std::vector<glm::vec3> path;
  for (int frame = 0; frame < 60; ++frame) {
    world.Frames(1, 1.0f / 60.0f);
    // Measured from the start, so that zero means the object is back in its place.
    path.push_back(t.localPosition() - glm::vec3(3, 4, 5));
  }
  EXPECT_EQ(world.tweens().activeCount(), 0u);
  EXPECT_EQ(t.localPosition(), glm::vec3(3, 4, 5));
  return path;
}

TEST(ShakeTest, StaysWithinStrengthFadesOutAndEndsAtTheStart) {
  struct Case {
    bool fadeOut;
    float lateFrom, lateTo;  // the widest reach in the last fifth of the time
  };
  // With fading, little of the strength is left in the last fifth; without it, the shake must
  // still reach nearly all of its 0.5.
  for (const Case& c : {Case{true, 0.0f, 0.25f}, Case{false, 0.45f, 0.5f}}) {
    SCOPED_TRACE(c.fadeOut);
    const std::vector<glm::vec3> path = ShakePath(1, c.fadeOut);
    float widest = 0.0f;
    float lateWidest = 0.0f;
    for (size_t i = 0; i < path.size(); ++i) {
      const float reach = glm::length(path[i]);
      EXPECT_LE(reach, 0.5f + 1e-5f);
      widest = std::max(widest, reach);
      // With 60 frames this takes in frames 48 to 59. The last offset is zero, which cannot raise
      // the maximum.
      if (i >= path.size() * 4 / 5) lateWidest = std::max(lateWidest, reach);
    }
    // Guards against a shake that keeps within its limit by hardly moving.
    EXPECT_GT(widest, 0.4f);
    EXPECT_GE(lateWidest, c.lateFrom);
    EXPECT_LE(lateWidest, c.lateTo + 1e-5f);
  }
}

TEST(ShakeTest, TheEnginesSeedReplaysTheSameShake) {
  // Compared to the bit: a replay from the same seed has to give the same numbers.
  EXPECT_EQ(ShakePath(7, true), ShakePath(7, true));
  EXPECT_NE(ShakePath(7, true), ShakePath(8, true));
}

TEST_F(TweenTest, LocalRotateAddTurnsAboutTheObjectsOwnAxes) {
  // The object starts turned, so its own axes differ from its parent's; unturned, both readings
  // would look alike.
  const glm::quat start = engine::EulerToQuat({0, 30, 0});
  struct Case {
    glm::vec3 euler;
    glm::vec3 axis;
  };
  // A full turn ends where it began. Blending from the start rotation to the end rotation would
  // not move at all, so the check at half time is the one that proves the turn.
  for (const Case& c : {Case{{360, 0, 0}, {1, 0, 0}}, Case{{0, 0, 360}, {0, 0, 1}}}) {
    SCOPED_TRACE(testing::Message() << c.axis.x << c.axis.y << c.axis.z);
    Transform& t = world_.Make("player");
    t.set_localRotation(start);
    tweens_.LocalRotateAdd(t, c.euler, 1.0f).SetEase(Ease::Linear);
    world_.Frames(10);
    // The turn multiplies on the right, which applies it about the object's own axes; on the left
    // it would turn about the parent's.
    ExpectSameRotation(t.localRotation(), start * glm::angleAxis(glm::radians(180.0f), c.axis));
    world_.Frames(10);
    ExpectSameRotation(t.localRotation(), start);
    EXPECT_EQ(tweens_.activeCount(), 0u);
  }
}

TEST_F(TweenTest, LocalRotateAddKeepsTurnsMadeMeanwhileByOtherCode) {
  Transform& t = world_.Make("player");
  tweens_.LocalRotateAdd(t, {360, 0, 0}, 1.0f);
  world_.Frames(10);
  // Lands in the middle of the tween. It survives because each frame adds its share of the turn to
  // the current rotation instead of writing one worked out from the start.
  t.Rotate({30, 0, 0});
  world_.Frames(10);
  ExpectSameRotation(t.localRotation(), engine::EulerToQuat({30, 0, 0}));
}

TEST_F(TweenTest, SnappingWritesWholeUnits) {
  Transform& t = world_.Make("t", {0.2f, 0.0f, 0.0f});
  tweens_.LocalMove(t, {3.0f, -2.0f, 0.6f}, 1.0f).SetSnapping(true);
  for (int frame = 0; frame < 20; ++frame) {
    world_.Frames(1);
    const glm::vec3 p = t.localPosition();
    // Holds from the first frame, although the object began at 0.2: what is written is the rounded
    // position, not a rounded step.
    EXPECT_EQ(p, glm::round(p)) << "frame " << frame;
  }
  // The end value is rounded too, so 0.6 ends at 1.
  EXPECT_EQ(t.localPosition(), glm::vec3(3, -2, 1));
}

TEST_F(TweenTest, CompletionsRunInOrderAndATweenStartedInOneWaitsForTheNextFrame) {
  Transform& a = world_.Make("a");
  Transform& b = world_.Make("b");
  std::vector<std::string> order;
  float bSeenByA = 0.0f;
  // Started first but twice as long, so b is halfway when the completion of a looks at it.
  tweens_.LocalMoveX(b, 1, 0.2f).OnComplete([&] { order.push_back("b"); });
  tweens_.LocalMoveX(a, 1, 0.1f).OnComplete([&] {
    order.push_back("a");
    bSeenByA = b.localPosition().x;
    // Starts a tween while the system is still running completions, so the system must cope with
    // its set of tweens growing at that moment.
    tweens_.LocalMoveX(a, 5, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
      order.push_back("a again");
    });
  });
  tweens_.DelayedCall(b.gameObject(), 0.1f, [&] { order.push_back("delayed"); });
  world_.Frames(2);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "delayed"}));
  EXPECT_NEAR(bSeenByA, 0.75f, 1e-4f);   // every tween had advanced before the callbacks ran
  EXPECT_EQ(a.localPosition().x, 1.0f);  // the tween started in the callback has not moved yet
  world_.Frames(1);
  // One frame is half of 0.1 s: from 1 toward 5 gives 3.
  EXPECT_NEAR(a.localPosition().x, 3.0f, 1e-4f);
  world_.Frames(1);
  // b and the second tween of a end in the same frame, and their callbacks run in the order the
  // tweens were started.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "delayed", "b", "a again"}));
  EXPECT_EQ(a.localPosition().x, 5.0f);
}

TEST_F(TweenTest, KillStopsEveryTweenOfItsTargetWhereItStands) {
  Transform& t = world_.Make("t");
  Transform& other = world_.Make("other");
  // Sits on the same object as t, yet it is a target of its own: killing the tweens of t leaves
  // its delayed call alone.
  Probe& owner = t.gameObject().AddComponent<Probe>();
  bool called = false;
  tweens_.LocalMove(t, {10, 0, 0}, 1.0f).OnComplete([&] { called = true; });
  tweens_.Scale(t, glm::vec3(3.0f), 1.0f).OnComplete([&] { called = true; });
  tweens_.LocalMove(other, {10, 0, 0}, 1.0f);
  tweens_.DelayedCall(owner, 0.5f, [&] { called = true; });
  // A quarter of a second: the moves are under way and the delayed call is not yet due.
  world_.Frames(5);
  const glm::vec3 stoodAt = t.localPosition();
  const glm::vec3 scaleAt = t.localScale();
  // Kill returns how many tweens it stopped, here the move and the scale.
  EXPECT_EQ(tweens_.Kill(t), 2);
  EXPECT_EQ(tweens_.Kill(owner), 1);
  EXPECT_EQ(tweens_.activeCount(), 1u);
  // Long enough for anything still alive to finish. Killed tweens neither jump to their end nor
  // run their callbacks.
  world_.Frames(30);
  EXPECT_FALSE(called);
  EXPECT_EQ(t.localPosition(), stoodAt);
  EXPECT_EQ(t.localScale(), scaleAt);
  EXPECT_EQ(other.localPosition(), glm::vec3(10, 0, 0));
  EXPECT_EQ(tweens_.Kill(t), 0);
}

TEST_F(TweenTest, ACompletionMayKillATweenThatEndsInTheSameFrame) {
  Transform& a = world_.Make("a");
  Transform& b = world_.Make("b");
  std::vector<std::string> order;
  tweens_.LocalMoveX(a, 1, 0.1f).OnComplete([&] {
    order.push_back("a");
    // b has reached its end in this frame too, but its callback has not run, so it still counts as
    // one tween to kill and its callback is dropped.
    EXPECT_EQ(tweens_.Kill(b), 1);
  });
  tweens_.LocalMoveX(b, 1, 0.1f).OnComplete([&] { order.push_back("b"); });
  world_.Frames(3);
  EXPECT_EQ(order, std::vector<std::string>{"a"});
  EXPECT_EQ(tweens_.activeCount(), 0u);
}

TEST_F(TweenTest, ATweenOfADestroyedTargetStopsSilently) {
  Transform& doomed = world_.Make("doomed");
  Transform& kept = world_.Make("kept");
  engine::GameObject& owner = world_.Make("owner").gameObject();
  Probe& probe = owner.AddComponent<Probe>();
  std::vector<std::string> calls;
  tweens_.LocalMove(doomed, {10, 0, 0}, 0.5f).OnComplete([&] { calls.push_back("move"); });
  // Tied to the component, while it is the whole object that gets destroyed; the call must stop
  // all the same.
  tweens_.DelayedCall(probe, 0.5f, [&] { calls.push_back("probe"); });
  tweens_.LocalMove(kept, {1, 0, 0}, 0.5f).OnComplete([&] { calls.push_back("kept"); });
  world_.Frames(2);
  world_.engine().Destroy(doomed.gameObject());
  world_.engine().Destroy(owner);
  // One second, in which both silenced tweens would have ended. The references to the destroyed
  // objects are not used again.
  world_.Frames(20);
  EXPECT_EQ(calls, std::vector<std::string>{"kept"});
  EXPECT_EQ(tweens_.activeCount(), 0u);
}

TEST_F(TweenTest, ASceneLoadInACompletionSilencesTheOldScenesTweens) {
  Transform& a = world_.Make("a");
  Transform& b = world_.Make("b");
  std::vector<std::string> calls;
  tweens_.LocalMoveX(a, 1, 0.1f).OnComplete([&] {
    calls.push_back("a");
    // Loads the same scene by name: the old objects go even though the new scene has the same
    // name.
    world_.engine().LoadScene("T");
  });
  // The load takes effect at the end of the frame; b would complete only after it.
  tweens_.LocalMoveX(b, 1, 0.3f).OnComplete([&] { calls.push_back("b"); });
  world_.Frames(30);
  EXPECT_EQ(calls, std::vector<std::string>{"a"});
  EXPECT_EQ(tweens_.activeCount(), 0u);
}

// Ended tweens are used again for later ones: a tween made after one with a delay, an ease,
// snapping, a pause exemption and a callback must carry none of them.
TEST_F(TweenTest, ATweenMadeAfterOthersEndedStartsFresh) {
  Transform& first = world_.Make("first");
  Transform& second = world_.Make("second");
  int firstCalls = 0;
  tweens_.LocalMoveX(first, 10.3f, 0.1f)
      .SetDelay(0.2f)
      .SetEase(Ease::Linear)
      .SetSnapping(true)
      .SetIgnoresPause()
      .OnComplete([&] { ++firstCalls; });
  // The delay and the move take 0.3 s, six frames, so the tween has ended with frames to spare.
  world_.Frames(10);
  ASSERT_EQ(firstCalls, 1);
  ASSERT_EQ(tweens_.activeCount(), 0u);

  // The same kind of tween with no settings, so that anything left over from the first would show.
  tweens_.LocalMoveX(second, 1.0f, 0.5f);
  world_.engine().set_paused(true);
  // A leftover pause exemption would let the object move here.
  world_.Frames(3);
  EXPECT_FLOAT_EQ(second.localPosition().x, 0.0f) << "a pause stops a fresh tween";
  world_.engine().set_paused(false);
  world_.Frames(5);  // 0.25 s of 0.5 s, no delay, the default ease-out
  // Every leftover would give another number: linear 0.5, snapping 1, and a delay of 0.2 s only
  // 0.19.
  EXPECT_NEAR(second.localPosition().x, 0.75f, 1e-4f);
  world_.Frames(10);
  EXPECT_FLOAT_EQ(second.localPosition().x, 1.0f);
  EXPECT_EQ(firstCalls, 1) << "the earlier tween's callback never runs again";
}

}  // namespace
