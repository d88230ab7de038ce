// The star and no-star screens that close a goal or a segment, and the row of star slots.
#include <string>

#include "engine/core/Engine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/prefs/PreferenceBatch.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/core/BlockSpawner.h"
#include "game/core/ConstantVariable.h"
#include "game/core/GameHub.h"
#include "game/core/PlayerController.h"
#include "game/core/Saturating.h"
#include "game/core/TextFormat.h"
#include "game/progression/LevelHandler.h"
#include "game/progression/LevelProgressManager.h"

namespace tessaro {

namespace {
constexpr float kFadeSeconds = 0.3f;

// Written over `out` in the room it has: the card's text changes at every star.
void FormatWithName(std::string& out, const std::string& format, std::string_view name) {
  out.clear();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 3, "{0}") == 0) {
      out += name;
      i += 2;
    } else if ((format.compare(i, 2, "{{") == 0) || (format.compare(i, 2, "}}") == 0)) {
      out += format[i];
      ++i;
    } else {
      out += format[i];
    }
  }
}

// Named before play: the name is longer than a string holds without the heap.
const std::string kCongratulationEffect = "CongratulationEffect";

void SetCanJump(const engine::Ref<GameHub>& hub, bool value) {
  if (PlayerController* player = hub->playerController.get()) player->canJump = value;
}
}  // namespace

float LevelProgressManager::SpawnCongratulationEffect() {
  const engine::GameObject* tmpl = engine().LoadResource(kCongratulationEffect);
  engine::GameObject* block = gameController->playerController->blockSpawner->CurrentBlock.get();
  if (!tmpl || !block) return 0.0f;
  engine::GameObject& effect = engine().Instantiate(*tmpl, &block->transform());
  const glm::vec3 top = block->transform().Find("TopPos")->localPosition();
  effect.transform().set_localPosition(top + glm::vec3(0.0f, 4.0f, 0.0f));
  const auto* particles = effect.GetComponent<engine::ParticleSystem>();
  return particles ? particles->duration : 0.0f;
}

void LevelProgressManager::ContinueScreenWithStar() {
  continueScreenUp_ = true;
  SetCanJump(gameController, false);
  if (levelCompleteAudioSource) {
    ConstantVariable::playSound(*levelCompleteAudioSource, levelCompleteAudioClip);
  }
  engine::Transform* slot =
      StartsCong->transform().GetChild(static_cast<size_t>(ConstantVariable::CurrentStar()));
  glm::vec2 slotSize = starImgSizeConst;
  glm::vec2 slotPos{0.0f};
  if (slot) {
    if (auto* rect = slot->gameObject().GetComponent<engine::RectTransform>()) {
      slotSize = rect->rectSize();
    }
    slotPos = glm::vec2(slot->position());
  }
  IncrementLevel();
  const float wait = SpawnCongratulationEffect();
  LevelName->gameObject().SetActive(true);
  Emoji->SetActive(false);
  if (StarReason) StarReason->gameObject().SetActive(false);
  // The best stays unsaid until the card records this run's score (ActiveContinueBtn): what a
  // fall or an earlier card left there names an older score.
  if (HighScoreLbl) HighScoreLbl->gameObject().SetActive(false);
  StartsCong->SetActive(true);
  StartCoroutine(waitForContinuEnable(wait, slotSize, slotPos));
}

engine::Routine LevelProgressManager::waitForContinuEnable(float wait, glm::vec2 _currentStarSize,
                                                           glm::vec2 currentStarPos) {
  co_await engine::WaitForSeconds{wait};
  auto& tweens = engine().tweens();
  auto& group = *ContinueScreen->GetComponent<engine::CanvasGroup>();
  group.blocksRaycasts = true;
  engine::FadeGroup(tweens, group, 1.0f, kFadeSeconds);
  engine::RectTransform& star = *starImg;
  star.sizeDelta = starImgSizeConst;
  star.set_anchoredPosition(starImgPosConst);
  star.transform().set_localScale(glm::vec3(0.0f));
  ContinueBtn->SetActive(false);
  const engine::Ref<LevelProgressManager> self(this);
  const engine::Ref<engine::RectTransform> starRef(star);
  tweens.Scale(star.transform(), glm::vec3(1.0f), kFadeSeconds).OnComplete([=, &tweens] {
    if (!starRef) return;
    tweens.Move(starRef->transform(), {currentStarPos.x, currentStarPos.y, 0.0f}, 0.5f)
        .SetDelay(0.5f);
    engine::SizeDelta(tweens, *starRef, _currentStarSize, 0.5f).SetDelay(0.5f).OnComplete([=] {
      LevelProgressManager* p = self.get();
      if (!p) return;
      const bool segmentEnd = p->blocksCounter() == 0;
      if (p->Coins() != 0 && segmentEnd) {
        p->ShowCoins(p->Coins(), p->CoinsLableInGame->transform().position());
      }
      if (p->Diamonds() != 0 && segmentEnd) {
        p->ShowDiamondScore(SaturatingMul(p->Diamonds(), p->DiamondScore),
                            p->ScoreText->transform().position());
      } else {
        p->ActiveContinueBtn();
      }
    });
  });
}

void LevelProgressManager::ContinueScreenWithoutStar() {
  continueScreenUp_ = true;
  SetCanJump(gameController, false);
  if (levelCompleteAudioSource) {
    ConstantVariable::playSound(*levelCompleteAudioSource, levelCompleteAudioClip);
  }
  SetHighScore();
  const float wait = SpawnCongratulationEffect();
  nextAchive = false;
  starImg->transform().set_localScale(glm::vec3(0.0f));
  ContinueBtn->SetActive(true);
  LevelName->gameObject().SetActive(false);
  Emoji->SetActive(true);
  StartsCong->SetActive(false);
  StartCoroutine(waitForContnueWS(wait));
}

engine::Routine LevelProgressManager::waitForContnueWS(float wait) {
  co_await engine::WaitForSeconds{wait};
  CongratulationText->text = Localised(CongratulationsReachDes);
  if (engine::Text* reason = StarReason.get()) {
    NoStarReason(reason->text);
    reason->gameObject().SetActive(!reason->text.empty());
  }
  auto& group = *ContinueScreen->GetComponent<engine::CanvasGroup>();
  group.blocksRaycasts = true;
  const engine::Ref<LevelProgressManager> self(this);
  engine::FadeGroup(engine().tweens(), group, 1.0f, kFadeSeconds).OnComplete([=] {
    LevelProgressManager* p = self.get();
    if (!p) return;
    if (p->Coins() != 0) p->ShowCoins(p->Coins(), p->CoinsLableInGame->transform().position());
    if (p->Diamonds() != 0) {
      p->ShowDiamondScore(SaturatingMul(p->Diamonds(), p->DiamondScore),
                          p->ScoreText->transform().position());
    } else {
      p->ActiveContinueBtn();
    }
  });
}

void LevelProgressManager::IncrementLevel() {
  engine().log().Write("IncrementLevel---------------->0");
  const auto& levels = levelHandler->leveldatas;
  const int count = static_cast<int>(levels.size());
  const int l = ConstantVariable::CurrentLevel();
  const int s = ConstantVariable::CurrentStar();
  const int stars = static_cast<int>(levels[static_cast<size_t>(l)].Stars.size());
  if (l < count - 1 && s == stars - 1) {
    // The new level and its first star are one step up the ladder: stored apart, a kill
    // between them would put the new level at the old level's last star.
    ConstantVariable::Commit(
        engine::PreferenceBatch().SetInt(keys::Level.name, l + 1).SetInt(keys::Star.name, 0));
    FormatWithName(CongratulationText->text, Localised(CongratulationsLevelUp),
                   Localised(levels[static_cast<size_t>(l + 1)].LevelName));
    if (l + 1 == LevelForReviewPopup - 1) StartTimerForReviewScreen();
    nextAchive = true;
  } else if (l < count - 1 || s < stars) {
    FormatWithName(CongratulationText->text, Localised(CongratulationsGotStar), "");
    ConstantVariable::set_CurrentStar(s + 1);
    nextAchive = true;
  }
  LevelName->text =
      Localised(levels[static_cast<size_t>(ConstantVariable::CurrentLevel())].LevelName);
}

void LevelProgressManager::NoStarReason(std::string& out) const {
  const StarAchivement* goal = CurrentGoal();
  if (!goal) {
    out.clear();
    return;
  }
  const std::string& need = DifficultyNeededFor(gameDifficulty);
  if (!need.empty() &&
      static_cast<int>(ConstantVariable::gameDifficulty()) < static_cast<int>(gameDifficulty)) {
    FormatTextInto(out, NoStarDifficultyText, {need});
    return;
  }
  FormatTextInto(out, NoStarGoalText, {Localised(goal->DescriptionL)});
}

void LevelProgressManager::ActiveContinueBtn() {
  // A flight that ends after the run has fallen must not store the fallen run again, nor
  // offer a continue button behind the game-over panel; only the best score takes the points.
  if (RunHasFallen()) {
    SetHighScore();
    return;
  }
  SetHighScore();
  ContinueBtn->SetActive(true);
  gameController->playerController->SaveGame();
}

void LevelProgressManager::ClickToContinue() {
  if (requestAdBreak) requestAdBreak();
  if (nextAchive) {
    SetNewAchivements();
  } else {
    SetBlocksOnly();
    SetDiamondAndBlockList();
  }
  continueScreenUp_ = false;
  StartCoroutine(waitForCanJump());
  auto& group = *ContinueScreen->GetComponent<engine::CanvasGroup>();
  group.blocksRaycasts = false;
  engine::FadeGroup(engine().tweens(), group, 0.0f, kFadeSeconds);
}

engine::Routine LevelProgressManager::waitForCanJump() {
  co_await engine::WaitForEndOfFrame{};
  SetCanJump(gameController, true);
}

void LevelProgressManager::setStar() {
  if (!StartsCong) return;
  ArrangeStar(*StartsCong);
  StartCoroutine(wait());
}

void LevelProgressManager::ArrangeStar(engine::GameObject& parent) {
  const auto& levels = levelHandler->leveldatas;
  const int n =
      static_cast<int>(levels[static_cast<size_t>(ConstantVariable::CurrentLevel())].Stars.size());
  const int earned = ConstantVariable::CurrentStar();
  for (engine::Transform* child : parent.transform().children()) {
    engine().Destroy(child->gameObject());
  }
  const engine::GameObject* tmpl = engine().LoadResource("Star");
  if (!tmpl) return;
  for (int i = 0; i < n; ++i) {
    engine::GameObject& slot = engine().Instantiate(*tmpl, &parent.transform());
    if (i < earned) {
      if (auto* image = slot.GetComponent<engine::Image>()) image->sprite = CompleteStar;
    }
  }
}

engine::Routine LevelProgressManager::wait() {
  auto* layout = StartsCong->GetComponent<engine::HorizontalLayoutGroup>();
  co_await engine::WaitForEndOfFrame{};
  if (layout) layout->set_enabled(true);
  co_await engine::WaitForEndOfFrame{};
  if (layout) layout->set_enabled(false);
}

void LevelProgressManager::StartTimerForReviewScreen() {
  reviewTimeCalculate = ConstantVariable::GetFloat(keys::ReviewTimer);
  // A count left exactly at the limit (the game closed within the last step) has not raised
  // the prompt yet: it goes on, and its next step passes the limit and raises it. Only a
  // count past the limit is one that raised it already.
  if (ConstantVariable::CurrentLevel() >= LevelForReviewPopup - 1 &&
      reviewTimeCalculate / 60.0f <= static_cast<float>(TimeForReviewScreen)) {
    StartCoroutine(ReviewTimer());
  }
}

engine::Routine LevelProgressManager::ReviewTimer() {
  const auto passed = [this] {
    return reviewTimeCalculate / 60.0f > static_cast<float>(TimeForReviewScreen);
  };
  while (!passed()) {
    co_await engine::WaitForSeconds{3.0f};
    reviewTimeCalculate += 3.0f;
    // The step past the limit stores the count with the prompt's request: a count past the
    // limit never starts the timer again, so apart they could lose the prompt for good.
    engine::PreferenceBatch step;
    step.SetFloat(keys::ReviewTimer.name, reviewTimeCalculate);
    if (passed()) step.SetInt(keys::ShowReview.name, 1);
    ConstantVariable::Commit(step);
  }
}

}  // namespace tessaro
