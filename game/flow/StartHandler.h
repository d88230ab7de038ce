#pragma once

#include <optional>
#include <string>

#include "engine/scene/GameObject.h"

namespace tessaro {

// The boot scene's one component: once per launch it decides the display language, whether
// the daily reward is due and whether the review prompt is pending, then loads the next scene.
class StartHandler : public engine::Behaviour<StartHandler> {
 public:
  // The language the player asked for on the command line (0 English, 1 Chinese); none
  // follows the system language.
  std::optional<int> languageOverride;

  // True when the daily reward is due: on the first launch, on a new calendar day, and when
  // the stored date cannot be read. Stores the launch's date and time whenever it is.
  bool dayCheck();

  // 1 for Chinese in any of its forms, 0 for every other language.
  static int LanguageIndex(const std::string& systemLanguage);

 protected:
  void Awake() override;
};

}  // namespace tessaro
