/*
 * Chooses one of four texts by language and keyboard and puts it on the text widget, again on each
 * update, so a change of input device shows at once.
 */
#include "game/flow/KeyHintLine.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"

namespace tessaro {

const std::string& KeyHintLine::TextFor(int language, bool keyboard) const {
  if (language == 1) return keyboard ? ChinesKeys : ChinesText;
  return keyboard ? EnglishKeys : EnglishText;
}

void KeyHintLine::Show() {
  auto* label = gameObject().GetComponent<engine::Text>();
  if (!label) return;
  const std::string& wanted =
      TextFor(ConstantVariable::getLanguage, engine().input().keyboardLikely());
  // Show runs every frame, so an unchanged text is left alone.
  if (label->text != wanted) label->text = wanted;
}

}  // namespace tessaro
