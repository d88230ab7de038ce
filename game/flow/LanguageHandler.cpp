/*
 * Sets the label's text once, in Awake; without a text widget it does nothing.
 */
#include "game/flow/LanguageHandler.h"

#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"

namespace tessaro {

void LanguageHandler::Awake() {
  if (auto* label = gameObject().GetComponent<engine::Text>()) {
    label->text = TextFor(ConstantVariable::getLanguage);
  }
}

}  // namespace tessaro
