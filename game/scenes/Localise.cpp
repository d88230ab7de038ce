#include "game/scenes/Localise.h"

#include <map>

#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"
#include "game/core/TextFormat.h"
#include "game/flow/LanguageHandler.h"
#include "game/scenes/FlowTexts.h"

namespace tessaro {

void Localise(engine::Text& label, std::string_view key, const std::vector<std::string>& args) {
  const std::vector<std::string>& both = texts::Localised(key);
  auto* handler = label.gameObject().GetComponent<LanguageHandler>();
  if (!handler) handler = &label.gameObject().AddComponent<LanguageHandler>();
  handler->EnglishText = FormatText(both.at(0), args);
  handler->ChinesText = FormatText(both.at(1), args);
  // Shown at once as well, for anyone reading the label before it first wakes.
  label.text = handler->TextFor(ConstantVariable::getLanguage);
}

void LocaliseFixedLabels(engine::Scene& scene) {
  // The display language's text of every fixed screen text, back to its key.
  std::map<std::string, std::string, std::less<>> keyOf;
  for (const std::string& key : texts::Keys()) {
    const std::string& shown = texts::Text(key);
    if (shown.find('{') == std::string::npos) keyOf.emplace(shown, key);
  }
  for (const auto& object : scene.objects()) {
    auto* label = object->GetComponent<engine::Text>();
    if (!label || object->GetComponent<LanguageHandler>()) continue;
    const auto it = keyOf.find(label->text);
    if (it != keyOf.end()) Localise(*label, it->second);
  }
}

}  // namespace tessaro
