// The run's counters, their read-outs, the best score, and the flights that bank a segment.
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"
#include "game/core/FloatingLabel.h"
#include "game/core/GameHub.h"
#include "game/core/NumberFormat.h"
#include "game/core/PlayerController.h"
#include "game/core/Saturating.h"
#include "game/progression/LevelProgressManager.h"

namespace tessaro {

void LevelProgressManager::set_blocksCounter(int value) {
  _blocksCounter = value;
  if (RemainBlock) RemainBlock->text = Format00(value) + " / " + Format00(ConstBlock);
  if (Fill_Img) {
    Fill_Img->fillAmount = static_cast<float>(value) / static_cast<float>(ConstBlock);
  }
}

void LevelProgressManager::set_Score(int value) {
  _Score = value;
  if (ScoreText) {
    ScoreText->text =
        std::to_string(value) + "/" + std::to_string(ConstantVariable::GetInt(keys::HighScore));
  }
}

void LevelProgressManager::set_Diamonds(int value) {
  _Diamonds = value;
  if (DiamondCounter) DiamondCounter->text = Format00(value);
}

void LevelProgressManager::set_Coins(int value) {
  _coins = value;
  if (CoinsCounter) CoinsCounter->text = Format00(value);
}

void LevelProgressManager::Start() {
  if (engine::RectTransform* star = starImg.get()) {
    starImgPosConst = star->anchoredPosition();
    starImgSizeConst = star->sizeDelta;
  }
  StartTimerForReviewScreen();
}

void LevelProgressManager::SetHighScore(engine::PreferenceBatch change) {
  const int best = ConstantVariable::GetInt(keys::HighScore);
  const bool better = Score() > best;
  if (better) change.SetInt(keys::HighScore.name, Score());
  if (!change.empty()) ConstantVariable::Commit(change);
  if (better) {
    HighScoreLbl->gameObject().SetActive(true);
    HighScoreLbl->text = Format00(Score());
    set_Score(Score());
  } else {
    HighScoreLbl->gameObject().SetActive(false);
  }
  if (reportScore) reportScore(Score());
}

engine::GameObject* LevelProgressManager::CreateFloatingLabel(engine::GameObject& from, int value) {
  const engine::GameObject* tmpl = engine().LoadResource("scoreLable");
  if (!tmpl) return nullptr;
  engine::GameObject& label = engine().Instantiate(*tmpl, gameController->Canvas.get());
  label.transform().set_position(from.transform().position());
  label.GetComponent<engine::Text>()->text = Format00(value);
  return &label;
}

void LevelProgressManager::ShowCoins(int value, glm::vec3 targetPos) {
  engine().log().Print("ShowCoins ------->", value);
  engine::GameObject* label = CreateFloatingLabel(CoinsCounter->gameObject(), value);
  if (!label) return;
  label->GetComponent<engine::Text>()->color = {255 / 255.0f, 235 / 255.0f, 4 / 255.0f, 1.0f};
  CoinsCounter->text = "00";
  const engine::Ref<LevelProgressManager> self(this);
  FlyLabel(engine(), *label, targetPos, [self] {
    LevelProgressManager* progress = self.get();
    if (!progress) return;
    // The coins counted now, so coins credited while the label flew are banked with it.
    const int balance = SaturatingAdd(ConstantVariable::TotalCoins(), progress->Coins());
    progress->set_Coins(0);
    // The stored run must agree with the balance, in the same change: a snapshot still
    // holding the banked coins would bank them again when resumed.
    engine::PreferenceBatch change;
    change.SetInt(keys::TotalCoins.name, balance);
    // A fallen run keeps its snapshot until the game over clears it, and that one must not
    // hold the coins either; a cleared one is not stored again.
    const bool stored = !progress->RunHasFallen() || ConstantVariable::HasContinueData();
    PlayerController* player = progress->gameController->playerController.get();
    if (stored && player) change.SetString(keys::ContinueData.name, player->SnapshotText());
    ConstantVariable::Commit(change);
    if (engine::Text* shown = progress->gameController->CoinsTextInGame.get()) {
      shown->text = std::to_string(ConstantVariable::TotalCoins());
    }
  });
}

void LevelProgressManager::ShowDiamondScore(int value, glm::vec3 targetPos) {
  engine::GameObject* label = CreateFloatingLabel(DiamondCounter->gameObject(), value);
  engine().log().Print("ShowDiamondScore --------->", value);
  if (!label) return;
  const engine::Ref<LevelProgressManager> self(this);
  // The flight takes away the diamonds it carries; one credited meanwhile stays counted.
  const int carried = Diamonds();
  FlyLabel(engine(), *label, targetPos, [self, value, carried] {
    LevelProgressManager* progress = self.get();
    if (!progress) return;
    progress->set_Diamonds(SaturatingAdd(progress->Diamonds(), -carried));
    progress->set_Score(SaturatingAdd(value, progress->Score()));
    progress->ActiveContinueBtn();
  });
}

}  // namespace tessaro
