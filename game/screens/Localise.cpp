#include "game/screens/Localise.h"

#include <map>

#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"
#include "game/core/TextFormat.h"
#include "game/data/Texts.h"
#include "game/flow/LanguageHandler.h"

namespace tessaro {

void Localise(engine::Text& label, const TextTable& texts, std::string_view key,
              const std::vector<std::string>& args) {
  auto* handler = label.gameObject().GetComponent<LanguageHandler>();
  if (!handler) handler = &label.gameObject().AddComponent<LanguageHandler>();
  handler->EnglishText = FormatText(texts.Get(key, 0), args);
  handler->ChinesText = FormatText(texts.Get(key, 1), args);
  // Shown at once as well, for anyone reading the label before it first wakes.
  label.text = handler->TextFor(ConstantVariable::getLanguage);
}

void LocaliseFixedLabels(engine::Scene& scene, const TextTable& texts) {
  // The display language's text of every fixed screen text, back to its key.
  std::map<std::string, std::string, std::less<>> keyOf;
  for (const std::string& key : texts.keys()) {
    const std::string shown = texts.Get(key, ConstantVariable::getLanguage);
    if (shown.find('{') == std::string::npos) keyOf.emplace(shown, key);
  }
  for (const auto& object : scene.objects()) {
    auto* label = object->GetComponent<engine::Text>();
    if (!label || object->GetComponent<LanguageHandler>()) continue;
    const auto it = keyOf.find(label->text);
    if (it != keyOf.end()) Localise(*label, texts, it->second);
  }
}

}  // namespace tessaro
