/*
 * Checks how queued pointer events turn into per-frame button state, and how a scripted pointer
 * drives that input like a finger. The first tests feed Input directly: events wait in a queue
 * until BeginFrame, and the getters then answer for that frame. The later ones build a UI world,
 * act through ScriptedPointer and call Tick before looking at the engine's input, because nothing
 * queued shows earlier. Free points are checked against the same raycast that the UI system
 * offers.
 */
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/UiTestWorld.h"

namespace engine {
namespace {

using Kind = PointerEvent::Kind;
using testing::UiTestWorld;

// down and up tell what happened within one frame, held is the state at its end: a down and an up
// in the same frame give true, false, true.
struct Seen {
  bool down, held, up;
  glm::vec2 position;
};

struct FrameCase {
  const char* name;
  std::vector<std::vector<PointerEvent>> frames;  // events queued before each frame
  // Needs one entry for each entry of frames, since the loop indexes both with the same number; an
  // empty event list still counts as a frame.
  std::vector<Seen> seen;                         // primary button after each frame
};

TEST(InputTest, QueuedEventsShowInTheNextFrame) {
  const PointerEvent downA{Kind::Down, {10, 20}}, upB{Kind::Up, {30, 40}};
  const PointerEvent downB{Kind::Down, {30, 40}}, moveC{Kind::Move, {50, 60}};
  const glm::vec2 a(10, 20), b(30, 40), c(50, 60);
  const std::vector<FrameCase> cases = {
      {"press, hold, release",
       {{downA}, {}, {upB}, {}},
       {{true, true, false, a},
        {false, true, false, a},
        {false, false, true, b},
        {false, false, false, b}}},
      {"down and up before one frame",
       {{downA, upB}, {}},
       {{true, false, true, b}, {false, false, false, b}}},
      {"release and press again in one frame",
       {{downA}, {upB, downB}},
       {{true, true, false, a}, {true, true, true, b}}},
      {"up without a down is dropped", {{upB}}, {{false, false, false, b}}},
      {"a second down while held is dropped",
       {{downA}, {downB}, {upB}},
       {{true, true, false, a}, {false, true, false, b}, {false, false, true, b}}},
      {"moves carry the position",
       {{downA, moveC}, {}},
       {{true, true, false, c}, {false, true, false, c}}},
  };
  for (const FrameCase& fc : cases) {
    SCOPED_TRACE(fc.name);
    // A fresh Input for each case, as a button left held by one case would make the first down of
    // the next one be dropped.
    Input input;
    for (size_t f = 0; f < fc.frames.size(); ++f) {
      SCOPED_TRACE(f);
      for (const PointerEvent& e : fc.frames[f]) {
        if (e.kind == Kind::Down) input.QueuePointerDown(e.position);
        if (e.kind == Kind::Up) input.QueuePointerUp(e.position);
        if (e.kind == Kind::Move) input.QueuePointerMove(e.position);
      }
      input.BeginFrame();
      const Seen& s = fc.seen[f];
      EXPECT_EQ(input.GetMouseButtonDown(), s.down);
      EXPECT_EQ(input.GetMouseButton(), s.held);
      EXPECT_EQ(input.GetMouseButtonUp(), s.up);
      EXPECT_EQ(input.mousePosition(), s.position);
    }
  }
}

TEST(InputTest, ButtonsAreSeparateAndUnknownOnesNeverPress) {
  Input input;
  input.QueuePointerDown({1, 1}, 1);
  input.QueuePointerDown({1, 1}, 7);
  input.QueuePointerDown({1, 1}, -1);
  input.BeginFrame();
  EXPECT_TRUE(input.GetMouseButtonDown(1));
  EXPECT_FALSE(input.GetMouseButtonDown(0));
  EXPECT_FALSE(input.GetMouseButton(7));
  EXPECT_FALSE(input.GetMouseButton(-1));
  // Three downs were queued, but those for buttons 7 and -1 leave no event behind, so just the one
  // for button 1 remains.
  EXPECT_EQ(input.frameEvents().size(), 1u);
}

TEST(ScriptedPointerTest, PressMovesWhileHeldAndReleasesWhereItIs) {
  UiTestWorld w;
  ScriptedPointer pointer(w.engine);
  const Input& input = w.engine.input();
  pointer.Press({100, 200});
  EXPECT_TRUE(pointer.held());
  w.engine.Tick(1.0f / 60);
  EXPECT_TRUE(input.GetMouseButtonDown());
  // A press while already held acts as a move: the position follows, but no second down is
  // reported.
  pointer.Press({300, 400});
  w.engine.Tick(1.0f / 60);
  EXPECT_FALSE(input.GetMouseButtonDown());
  EXPECT_TRUE(input.GetMouseButton());
  EXPECT_EQ(input.mousePosition(), glm::vec2(300, 400));
  pointer.Release();
  // The second release finds nothing held; the up shows in one frame and is gone in the next.
  pointer.Release();
  EXPECT_FALSE(pointer.held());
  w.engine.Tick(1.0f / 60);
  EXPECT_TRUE(input.GetMouseButtonUp());
  EXPECT_EQ(input.mousePosition(), glm::vec2(300, 400));
  w.engine.Tick(1.0f / 60);
  EXPECT_FALSE(input.GetMouseButtonUp());
}

TEST(ScriptedPointerTest, TapClicksAButtonInOneFrame) {
  UiTestWorld w;
  GameObject& play = w.AddImage("Play", {.size = {200, 80}, .position = {0, -500}});
  int clicks = 0;
  play.AddComponent<Button>().AddListener([&] { ++clicks; });
  ScriptedPointer pointer(w.engine);
  // Leaves the pointer held away from the button, so Tap has to let go and press anew; a mere move
  // would give no down in the next frame.
  pointer.Press({10, 10});
  w.engine.Tick(1.0f / 60);
  pointer.Tap(play);
  EXPECT_FALSE(pointer.held());
  w.engine.Tick(1.0f / 60);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(w.engine.input().GetMouseButtonDown());
  EXPECT_TRUE(w.engine.input().GetMouseButtonUp());
  // The button's centre on the 1080 by 1920 screen: 1080 / 2 + 0 = 540 and 1920 / 2 - 500 = 460.
  EXPECT_EQ(w.engine.input().mousePosition(), glm::vec2(540, 460));

  GameObject& plain = w.scene().CreateObject("Plain");
  EXPECT_THROW(pointer.Tap(plain), std::invalid_argument);
}

struct FreePointCase {
  const char* name;
  std::function<void(UiTestWorld&)> setup;
  bool found;
};

TEST(ScriptedPointerTest, FindFreePointAvoidsEveryElementThatTakesHits) {
  // Anchors in opposite corners with no extra size stretch the rectangle over the whole screen.
  const testing::RectPlace fullScreen{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {0, 0}};
  const std::vector<FreePointCase> cases = {
      {"no UI", [](UiTestWorld&) {}, true},
      {"a panel over the middle",
       [](UiTestWorld& w) {
         // Covers the middle but leaves (1080 - 900) / 2 = 90 units free at each side, so the
         // search has to move off the centre to succeed.
         w.AddImage("Panel", {.size = {900, 900}});
       },
       true},
      {"a full-screen panel", [&](UiTestWorld& w) { w.AddImage("Panel", fullScreen); }, false},
      {"a full-screen panel that lets hits through",
       [&](UiTestWorld& w) {
         // The panel still covers the screen, but its group takes it out of the raycast, so every
         // point counts as free.
         w.AddImage("Panel", fullScreen).AddComponent<CanvasGroup>().blocksRaycasts = false;
       },
       true},
  };
  for (const FreePointCase& c : cases) {
    SCOPED_TRACE(c.name);
    UiTestWorld w;
    c.setup(w);
    const std::optional<glm::vec2> p = ScriptedPointer(w.engine).FindFreePoint();
    ASSERT_EQ(p.has_value(), c.found);
    if (!p) continue;
    EXPECT_TRUE(w.engine.ui().RaycastAll(*p).empty());
    EXPECT_TRUE(p->x > 0 && p->x < 1080 && p->y > 0 && p->y < 1920);
  }
}

TEST(ScriptedPointerTest, FreePointPrefersTheMiddleOfTheScreen) {
  UiTestWorld w;
  const std::optional<glm::vec2> p = ScriptedPointer(w.engine).FindFreePoint();
  ASSERT_TRUE(p);
  // The distance is bounded, not zero, so the search may settle on a point near the exact middle.
  EXPECT_LT(glm::distance(*p, glm::vec2(540, 960)), 60.0f);
}

}  // namespace
}  // namespace engine
