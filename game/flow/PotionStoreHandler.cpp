#include "game/flow/PotionStoreHandler.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"
#include "game/core/NumberFormat.h"
#include "game/core/Saturating.h"
#include "game/core/TextFormat.h"

namespace tessaro {

void PotionStoreHandler::OnEnable() {
  // Each visit starts without the last visit's outcome.
  if (MessageText) MessageText->text.clear();
  SetData();
}

void PotionStoreHandler::SetData() {
  if (postionText) {
    FormatTextInto(postionText->text, PotionFormat, {Format00(ConstantVariable::revivePotion())});
  }
  if (CoinText) CoinText->text = Format00(ConstantVariable::TotalCoins());
  if (engine::Image* face = BuyButtonFace.get()) {
    face->color = ConstantVariable::TotalCoins() >= CoinsNeed ? BuyColor : BuyShortColor;
  }
}

void PotionStoreHandler::Tell(const std::string& text, glm::vec4 color) {
  if (!MessageText) return;
  MessageText->text = text;
  MessageText->color = color;
}

void PotionStoreHandler::ClickToBuyPotion() {
  const int balance = ConstantVariable::TotalCoins();
  if (balance < CoinsNeed) {
    Tell(NotEnoughText, RefusalColor);
    return;
  }
  // The coins and the potion they buy are one change: a kill between them would take the
  // coins and give nothing.
  ConstantVariable::Commit(
      engine::PreferenceBatch()
          .SetInt(keys::TotalCoins.name, balance - CoinsNeed)
          .SetInt(keys::revivePotion.name, SaturatingAdd(ConstantVariable::revivePotion(), 1)));
  Tell(SuccessText, SuccessColor);
  SetData();
  if (purchased) purchased();
}

}  // namespace tessaro
