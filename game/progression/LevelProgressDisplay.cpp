// The run's counters, their read-outs, the best score, and the flights that bank a segment.
#include <string>

#include "engine/core/Engine.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/core/ConstantVariable.h"
#include "game/core/NumberFormat.h"
#include "game/flow/GameController.h"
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

void LevelProgressManager::SetHighScore() {
  const int best = ConstantVariable::GetInt(keys::HighScore);
  if (Score() > best) {
    HighScoreLbl->gameObject().SetActive(true);
    ConstantVariable::SetInt(keys::HighScore, Score());
    HighScoreLbl->text = Format00(Score());
    set_Score(Score());
  } else {
    HighScoreLbl->gameObject().SetActive(false);
  }
  // The leaderboard report goes here once the leaderboard service exists.
}

engine::GameObject* LevelProgressManager::CreateFloatingLabel(engine::GameObject& from, int value) {
  const engine::GameObject* tmpl = engine().LoadResource("scoreLable");
  if (!tmpl) return nullptr;
  engine::GameObject& label = engine().Instantiate(*tmpl, gameController->Canvas.get());
  label.transform().set_position(from.transform().position());
  label.GetComponent<engine::Text>()->text = Format00(value);
  label.transform().set_localScale(glm::vec3(0.0f));
  return &label;
}

void LevelProgressManager::ShowCoins(int value, glm::vec3 targetPos) {
  engine().log().Print("ShowCoins ------->", value);
  engine::GameObject* label = CreateFloatingLabel(CoinsCounter->gameObject(), value);
  if (!label) return;
  label->GetComponent<engine::Text>()->color = {255 / 255.0f, 235 / 255.0f, 4 / 255.0f, 1.0f};
  CoinsCounter->text = "00";
  auto& tweens = engine().tweens();
  const engine::Ref<engine::GameObject> labelRef(label);
  const engine::Ref<LevelProgressManager> self(this);
  tweens.Scale(label->transform(), glm::vec3(1.0f), 0.5f).OnComplete([=, &tweens] {
    engine::GameObject* l = labelRef.get();
    if (!l) return;
    engine::FadeText(tweens, *l->GetComponent<engine::Text>(), 0.0f, 0.3f).SetDelay(0.3f);
    tweens.Move(l->transform(), targetPos, 0.6f).OnComplete([=] {
      LevelProgressManager* progress = self.get();
      engine::GameObject* arrived = labelRef.get();
      if (!progress || !arrived) return;
      ConstantVariable::set_TotalCoins(ConstantVariable::TotalCoins() + progress->Coins());
      progress->set_Coins(0);
      if (engine::Text* balance = progress->gameController->CoinsTextInGame.get()) {
        balance->text = std::to_string(ConstantVariable::TotalCoins());
      }
      progress->engine().Destroy(*arrived);
    });
  });
}

void LevelProgressManager::ShowDiamondScore(int value, glm::vec3 targetPos) {
  engine::GameObject* label = CreateFloatingLabel(DiamondCounter->gameObject(), value);
  engine().log().Print("ShowDiamondScore --------->", value);
  if (!label) return;
  auto& tweens = engine().tweens();
  const engine::Ref<engine::GameObject> labelRef(label);
  const engine::Ref<LevelProgressManager> self(this);
  tweens.Scale(label->transform(), glm::vec3(1.0f), 0.5f).OnComplete([=, &tweens] {
    engine::GameObject* l = labelRef.get();
    if (!l) return;
    engine::FadeText(tweens, *l->GetComponent<engine::Text>(), 0.0f, 0.3f).SetDelay(0.3f);
    tweens.Move(l->transform(), targetPos, 0.6f).OnComplete([=] {
      LevelProgressManager* progress = self.get();
      engine::GameObject* arrived = labelRef.get();
      if (!progress || !arrived) return;
      progress->set_Diamonds(0);
      progress->set_Score(value + progress->Score());
      progress->ActiveContinueBtn();
      progress->engine().Destroy(*arrived);
    });
  });
}

}  // namespace tessaro
