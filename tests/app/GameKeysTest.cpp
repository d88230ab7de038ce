// The desktop's keys as the window hands them over.
#include <SDL2/SDL.h>

#include "app/GameKeys.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

// The event starts zeroed, so fields not set here, such as the window and the timestamp, are 0.
SDL_Event Key(SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.keysym.mod = mod;
  event.key.repeat = repeat ? 1 : 0;
  return event;
}

using GameKeysTest = GameFixture;

TEST_F(GameKeysTest, EnterPlaysMTogglesSoundAndAltEnterIsLeftToTheWindow) {
  ConstantVariable::needStartScreen = true;
  LoadGame();
  // Alt+Enter goes first, while play has not begun; after a plain Enter canJump would be true
  // whatever this did.
  app::HandleGameKeys(Key(SDLK_RETURN, KMOD_LALT), *engine_);
  Frames(1);
  EXPECT_FALSE(player().canJump) << "Alt+Enter is fullscreen, not Play";
  app::HandleGameKeys(Key(SDLK_RETURN), *engine_);
  Frames(1);
  EXPECT_TRUE(player().canJump);

  // The starting value is pinned because the checks below follow a toggle: 0 to 1, unchanged by
  // the repeat, then back to 0.
  ASSERT_EQ(ConstantVariable::GetInt(keys::Sound), 0);
  app::HandleGameKeys(Key(SDLK_m), *engine_);
  EXPECT_EQ(ConstantVariable::GetInt(keys::Sound), 1);
  app::HandleGameKeys(Key(SDLK_m, KMOD_NONE, true), *engine_);
  EXPECT_EQ(ConstantVariable::GetInt(keys::Sound), 1) << "a held key does not repeat";
  app::HandleGameKeys(Key(SDLK_m), *engine_);
  EXPECT_EQ(ConstantVariable::GetInt(keys::Sound), 0);
}

TEST_F(GameKeysTest, LosingTheFocusDuringPlayPauses) {
  LoadGame();
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  app::HandleGameKeys(lost, *engine_);
  EXPECT_TRUE(hub().PausePanel->activeSelf());
  EXPECT_TRUE(engine_->paused());
  // The panel is already up here. One ClickToContinue must still be enough to resume, which would
  // fail if the second loss stacked another pause.
  app::HandleGameKeys(lost, *engine_);  // a second loss changes nothing
  hub().ClickToContinue();
  Frames(1);
  EXPECT_TRUE(player().canJump);
}

}  // namespace
}  // namespace tessaro::test
