#include "game/screens/Localise.h"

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
  FormatTextInto(handler->EnglishText, texts.View(key, 0), args);
  FormatTextInto(handler->ChinesText, texts.View(key, 1), args);
  // Shown at once as well, for anyone reading the label before it first wakes.
  label.text = handler->TextFor(ConstantVariable::getLanguage);
}

void LocaliseFixedLabels(engine::Scene& scene, const TextTable& texts) {
  // A label showing a fixed screen text in the display language is given its key's texts.
  for (const auto& object : scene.objects()) {
    auto* label = object->GetComponent<engine::Text>();
    if (!label || object->GetComponent<LanguageHandler>()) continue;
    const std::string* key = texts.FixedKeyOf(label->text, ConstantVariable::getLanguage);
    if (key) Localise(*label, texts, *key);
  }
}

}  // namespace tessaro
