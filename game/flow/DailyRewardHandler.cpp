#include "game/flow/DailyRewardHandler.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"
#include "game/core/FloatingLabel.h"
#include "game/core/NumberFormat.h"
#include "game/core/Saturating.h"
#include "game/core/TextFormat.h"
#include "game/flow/GameController.h"

namespace tessaro {

void DailyRewardHandler::Start() {
  // The flag is spent here, collected or not: a reload of the scene never offers it again.
  if (!ConstantVariable::giveReward) return;
  ConstantVariable::giveReward = false;
  if (rewardText) rewardText->text = FormatText("+ {0}", {std::to_string(RewardAmount)});
  if (DailyRewardScreen) DailyRewardScreen->SetActive(true);
}

void DailyRewardHandler::ClickToCollect() {
  GameController* gc = gameController.get();
  if (!gc || !gc->CointText) return;
  // One collect per offer: the button stays off until the scene is loaded again.
  if (CollectBtn) CollectBtn->interactable = false;
  ShowScore(RewardAmount, gc->CointText->transform().position());
}

void DailyRewardHandler::ShowScore(int value, glm::vec3 targetPos) {
  const engine::GameObject* tmpl = engine().LoadResource("scoreLable");
  if (!tmpl || !rewardText || !DailyRewardScreen) return;
  // The label crosses the reward screen and the start screen, so it is drawn with the screen
  // it starts from, above both.
  engine::Transform* layer = DailyRewardScreen->transform().parent();
  engine::GameObject& label = engine().Instantiate(*tmpl, layer);
  label.transform().set_position(rewardText->transform().position());
  // The label is the amount taking off: the amount under it would show through as it grows.
  rewardText->gameObject().SetActive(false);
  if (auto* text = label.GetComponent<engine::Text>()) {
    text->text = Format00(value);
    text->color = flyingLabelColor;
  }
  const engine::Ref<DailyRewardHandler> self(this);
  FlyLabel(engine(), label, targetPos, [self] {
    DailyRewardHandler* handler = self.get();
    if (!handler) return;
    // Read and written in one change, as every other change of the balance is.
    ConstantVariable::Commit(engine::PreferenceBatch().SetInt(
        keys::TotalCoins.name,
        SaturatingAdd(ConstantVariable::TotalCoins(), handler->RewardAmount)));
    if (GameController* gc = handler->gameController.get()) gc->RewardCollected();
    if (handler->DailyRewardScreen) handler->DailyRewardScreen->SetActive(false);
  });
}

}  // namespace tessaro
