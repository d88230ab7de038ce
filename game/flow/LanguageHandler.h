#pragma once

#include <string>

#include "engine/scene/GameObject.h"

namespace tessaro {

// A fixed label in the player's language: at its first activation the text widget on the same
// object takes the Chinese text when the game speaks Chinese, else the English one. The
// language is chosen once per launch, so the label never needs setting again.
class LanguageHandler : public engine::Behaviour<LanguageHandler> {
 public:
  std::string EnglishText;
  std::string ChinesText;

  // The text for the language index (1 Chinese, anything else English).
  const std::string& TextFor(int language) const {
    return language == 1 ? ChinesText : EnglishText;
  }

 protected:
  void Awake() override;
};

}  // namespace tessaro
