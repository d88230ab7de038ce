#pragma once

#include <string>

#include "engine/scene/GameObject.h"

namespace tessaro {

// The start screen's line of help: the keys (Esc, M, Enter) are named only to a player with a
// keyboard at hand, told by the input last used (engine::Input::keyboardLikely); a touch
// player reads the gesture alone. The text widget on the same object shows the line, in the
// player's language.
class KeyHintLine : public engine::Behaviour<KeyHintLine> {
 public:
  std::string EnglishText;  // the gesture
  std::string ChinesText;
  std::string EnglishKeys;  // the gesture and the keys
  std::string ChinesKeys;

  const std::string& TextFor(int language, bool keyboard) const;

 protected:
  void Awake() override { Show(); }
  void Update() override { Show(); }

 private:
  void Show();
};

}  // namespace tessaro
