#pragma once

#include <string_view>

#include "engine/scene/GameObject.h"

namespace engine {
class Button;
class Engine;
class Transform;
}  // namespace engine

namespace tessaro {

// What the desktop's keys stand for. Each goes through the buttons on screen, so a key can do
// nothing a tap could not do at that moment.
enum class DesktopKey {
  Back,   // Esc, or the phone's back key: pause during play, continue on the pause panel,
          // and elsewhere close the open panel
  Main,   // Enter: the highlighted button of the screen on top
  Sound,  // M: sound on or off, like the settings' switch
  // The arrows: move the highlight over the choices of the screen on top that has several
  // (the difficulty screen), so Enter takes the one the player means.
  Previous,  // Up or Left
  Next,      // Down or Right
};

void PressDesktopKey(engine::Engine& engine, DesktopKey key);
// The window lost the focus: a run in play is paused, as with the back button.
void OnFocusLost(engine::Engine& engine);

// Answers the engine's back event (Esc, the phone's back key, or a script) in the frame it
// arrives, paused or not.
class BackKeyListener : public engine::Behaviour<BackKeyListener> {
 protected:
  void Update() override;
};

// The button named `name` anywhere under `root`, or none.
engine::Button* FindButton(engine::Transform& root, std::string_view name);

}  // namespace tessaro
