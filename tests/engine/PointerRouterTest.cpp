/*
 * Feeds hand-made SDL events through a PointerRouter into a real Engine and checks what its Input
 * and UiSystem then report. Small builders make the events; the fixture loads one scene with a
 * canvas and a panel, hands a batch of events to the router and ticks the engine once, so one call
 * of Frame is one frame. The tests then read that frame's pointer events, the back flag or the
 * keyboard hint. The router and the engine live through a whole test, so a finger or key pressed
 * in one frame is still held in the next.
 */
#include "engine/platform/PointerRouter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using Kind = PointerEvent::Kind;

// The coordinates are window pixels from the top left. SDL_TOUCH_MOUSEID as `which` makes the
// event look like the mouse copy SDL sends along with a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// SDL gives finger positions as fractions of the window, so 0.5 is its middle whatever its size.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// SDL keeps sending key-down events while a key is held; `repeat` tells those from the first
// press.
SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// Esc and the phone's back key, known by their scancodes.
SDL_Event EscKey(Uint32 type, bool repeat = false) {
  SDL_Event e = Key(type, SDLK_ESCAPE, repeat);
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  return e;
}
SDL_Event BackKey(Uint32 type, bool repeat = false) {
  SDL_Event e = Key(type, SDLK_AC_BACK, repeat);
  e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
  return e;
}

// A window of 540 x 960 over a canvas of 1080 x 1920 with one panel over its middle.
class PointerRouterTest : public ::testing::Test {
 protected:
  PointerRouterTest() {
    engine_.RegisterScene("T", [](Scene& s) {
      GameObject& root = s.CreateObject("Canvas");
      root.AddComponent<Canvas>();
      root.AddComponent<RectTransform>().sizeDelta = Canvas::kDefaultReferenceResolution;
      // The panel is as wide as the canvas and 1200 of its 1920 units high, so a point off the
      // panel can only lie in the strips of 360 units above and below it.
      GameObject& panel = s.CreateObject("Panel", &root.transform());
      panel.AddComponent<RectTransform>().sizeDelta = {1080, 1200};
      panel.AddComponent<Image>();
    });
    engine_.LoadScene("T");
  }

  // Every event is handled before the single tick, so all of them fall into the same frame. The
  // result refers to the input's own list: read it before the next call.
  const std::vector<PointerEvent>& Frame(std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events) router_.Handle(e, engine_.input(), engine_.ui(), {540, 960});
    engine_.Tick(1.0f / 60.0f);
    return engine_.input().frameEvents();
  }

  // Declared before the engine, which takes its path, and so destroyed after it: the folder
  // outlives its user.
  tessaro::test::TempDir tmp_;
  Engine engine_{{.dataDir = tmp_.path(), .seed = 1, .logToStderr = false}};
  PointerRouter router_;
};

TEST_F(PointerRouterTest, TheMouseDrivesThePointerInCanvasUnits) {
  const auto& events =
      Frame({Mouse(SDL_MOUSEBUTTONDOWN, 270, 240), Mouse(SDL_MOUSEBUTTONUP, 270, 240)});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Kind::Down);
  EXPECT_EQ(events[1].kind, Kind::Up);
  EXPECT_EQ(events[0].button, 0);
  // A quarter down from the top of the window is three quarters up the canvas.
  EXPECT_NEAR(events[0].position.x, 540.0f, 1.0f);
  // The window is half the canvas each way and its y runs downwards: x is 270 * 2 = 540, y is 1920
  // - 240 * 2 = 1440.
  EXPECT_NEAR(events[0].position.y, 1440.0f, 1.0f);
}

TEST_F(PointerRouterTest, ATouchCountsOnceAndOnlyTheFirstFingerIsThePointer) {
  const auto& down = Frame({Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f),
                            Mouse(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_TOUCH_MOUSEID),
                            Finger(SDL_FINGERDOWN, 8, 0.2f, 0.2f)});
  // Three events go in and one comes out: the mouse copy of finger 7 and the second finger 8 are
  // both dropped.
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].kind, Kind::Down);
  EXPECT_NEAR(down[0].position.y, 960.0f, 1.0f);
  EXPECT_TRUE(Frame({Finger(SDL_FINGERUP, 8, 0.2f, 0.2f)}).empty()) << "the second finger lifts";
  // Finger 7 is still down, so the lifting of finger 8 must not release the button.
  EXPECT_TRUE(engine_.input().GetMouseButton());
  const auto& up = Frame(
      {Finger(SDL_FINGERUP, 7, 0.5f, 0.5f), Mouse(SDL_MOUSEBUTTONUP, 270, 480, SDL_TOUCH_MOUSEID)});
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].kind, Kind::Up);
  const auto& again = Frame({Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f)});
  ASSERT_EQ(again.size(), 1u) << "a new touch after the first is lifted drives it again";
}

TEST_F(PointerRouterTest, SpacePressesThePointerWhereNoElementIs) {
  const auto& down = Frame({Key(SDL_KEYDOWN, SDLK_SPACE)});
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].kind, Kind::Down);
  // Copied, because the list behind `down` belongs to the input and the frames below may change
  // it.
  const glm::vec2 at = down[0].position;
  EXPECT_TRUE(engine_.ui().RaycastAll(at).empty())
      << "pressed at " << at.x << "," << at.y << ", over the panel";
  EXPECT_TRUE(Frame({Key(SDL_KEYDOWN, SDLK_SPACE, true), Key(SDL_KEYDOWN, SDLK_SPACE)}).empty())
      << "repeats and a second press while held do nothing";
  const auto& up = Frame({Key(SDL_KEYUP, SDLK_SPACE)});
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].kind, Kind::Up);
  // The release lands exactly where the press did, so both ends of the click miss the panel.
  EXPECT_EQ(up[0].position, at);
  // A key without a pointer or back meaning is reported as not handled.
  EXPECT_FALSE(router_.Handle(Key(SDL_KEYDOWN, SDLK_a), engine_.input(), engine_.ui(), {540, 960}));
}

TEST_F(PointerRouterTest, EscAndThePhonesBackKeyAreTheBackEventForOneFrame) {
  for (SDL_Event press : {EscKey(SDL_KEYDOWN), BackKey(SDL_KEYDOWN)}) {
    EXPECT_TRUE(Frame({press}).empty()) << "the back key is no pointer";
    EXPECT_TRUE(engine_.input().backPressed());
    // A frame without events still ticks the engine, and that is what ends the back flag.
    Frame({});
    EXPECT_FALSE(engine_.input().backPressed()) << "back lasts one frame";
  }
  Frame({EscKey(SDL_KEYDOWN, true), BackKey(SDL_KEYDOWN, true), EscKey(SDL_KEYUP),
         BackKey(SDL_KEYUP)});
  EXPECT_FALSE(engine_.input().backPressed()) << "neither a held key's repeats nor a release";
  Frame({EscKey(SDL_KEYDOWN), BackKey(SDL_KEYDOWN)});
  EXPECT_TRUE(engine_.input().backPressed()) << "two presses before one frame count once";
}

// Key hints are for players with a keyboard at hand: the input last used tells.
TEST_F(PointerRouterTest, TheInputLastUsedTellsWhetherAKeyboardIsAtHand) {
  Input& input = engine_.input();
  // Starts from a known answer, so the first two checks show that nothing turned it on.
  input.set_keyboardLikely(false);
  Frame({Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f),
         Mouse(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_TOUCH_MOUSEID)});
  EXPECT_FALSE(input.keyboardLikely()) << "a touch's copy as a mouse click is no mouse";
  Frame({Finger(SDL_FINGERUP, 1, 0.5f, 0.5f), BackKey(SDL_KEYDOWN)});
  EXPECT_FALSE(input.keyboardLikely()) << "a phone's back key is no keyboard";
  Frame({Key(SDL_KEYDOWN, SDLK_m)});
  EXPECT_TRUE(input.keyboardLikely());
  Frame({Finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f)});
  EXPECT_FALSE(input.keyboardLikely());
  // The finger lifts first, then a mouse with `which` 0 clicks; the later event decides.
  Frame({Finger(SDL_FINGERUP, 2, 0.5f, 0.5f), Mouse(SDL_MOUSEBUTTONDOWN, 10, 10)});
  EXPECT_TRUE(input.keyboardLikely()) << "a mouse sits beside a keyboard";
}

}  // namespace
}  // namespace engine
