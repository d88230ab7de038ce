// The start screen, the start of a run, restart and exit, the pause behind the back button.
#include "game/flow/GameController.h"

#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/core/ConstantVariable.h"
#include "game/core/NumberFormat.h"
#include "game/core/PlayerController.h"
#include "game/core/TextFormat.h"
#include "game/flow/DailyRewardHandler.h"
#include "game/progression/LevelHandler.h"
#include "game/progression/LevelProgressManager.h"
#include "game/services/LeaderBoardManager.h"

namespace tessaro {

namespace {
constexpr float kStartFadeSeconds = 0.3f;

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.get()) o->SetActive(shown);
}
}  // namespace

void GameController::Awake() {
  playerController = engine().FindObjectOfType<PlayerController>();
  dailyRewardHandler = engine().FindObjectOfType<DailyRewardHandler>();
  // The start screen's row of stars and the one it replaces, which goes at the end of the frame.
  const auto* levels = engine().FindObjectOfType<LevelHandler>();
  if (StarsHome && levels) StarsHome->ReserveChildren(2 * MostStars(levels->leveldatas));
  // The revive's price is written at every run's start and the score beside the best at every
  // game over: their room is made with the scene.
  for (const engine::Ref<engine::Text>* label : {&ReviveCoinText, &GameOverScoreText}) {
    if (engine::Text* text = label->get()) text->text.reserve(kPriceTextRoom);
  }
  // The start screen's level and goal, written at every visit.
  if (levels) {
    if (engine::Text* name = CurrentLvlName.get()) {
      name->text.reserve(LongestCatalogueText(levels->leveldatas));
    }
    const LevelProgressManager* progress = levelProgressManager.get();
    if (engine::Text* goal = CurrentTaskDes.get(); goal && progress) {
      goal->text.reserve(progress->GoalTextRoom(levels->leveldatas));
    }
  }
}

void GameController::Start() {
  engine().log().Print("Total Star --->", ConstantVariable::TotalCoins());
  // Connected after the run counters: the panel shows the best score the run end recorded.
  playEvents.gameOver.Connect([this] { SetGameOverTexts(); });
  if (ConstantVariable::needToShowReview) {
    ConstantVariable::needToShowReview = false;
    Show(ReviewScreen, true);
    ConstantVariable::SetInt(keys::ShowReview, 0);
  }
  if (ConstantVariable::needStartScreen) {
    Show(backBtn, false);
    Show(StartScreen, true);
    // The start screen's veil lets the course show through, not the run's read-outs: they
    // would stand faintly behind its title.
    if (PlayReadOuts) PlayReadOuts->alpha = 0.0f;
  } else {
    LevelProgressManager& progress = *levelProgressManager;
    progress.set_Coins(0);
    progress.set_Diamonds(0);
    Show(backBtn, true);
    Show(StartScreen, false);
    playerController->canJump = true;
    progress.SetNewAchivements();
    Show(DontTouchHere, true);
    if (ReviveCoinText) {
      FormatTextInto(ReviveCoinText->text, Localised(ReviveCoinTextL),
                     {std::to_string(GetNeedCoin())});
    }
    if (CoinsTextInGame) CoinsTextInGame->text = std::to_string(ConstantVariable::TotalCoins());
    runBegan(false);
  }
  SetContinueBtn();
  SetData();
}

void GameController::OnDestroy() {
  if (paused_) engine().set_paused(false);
}

const std::string& GameController::Localised(std::span<const std::string> list) const {
  static const std::string kNone;
  if (list.empty()) return kNone;
  const auto index = static_cast<size_t>(ConstantVariable::getLanguage);
  return index < list.size() ? list[index] : list.front();
}

void GameController::SetContinueBtn() {
  if (continueBtn) continueBtn->gameObject().SetActive(ConstantVariable::HasContinueData());
}

void GameController::SetData() {
  if (BestScoreText) BestScoreText->text = Format00(ConstantVariable::GetInt(keys::HighScore));
  if (CointText) CointText->text = std::to_string(ConstantVariable::TotalCoins());
  LevelProgressManager& progress = *levelProgressManager;
  const auto& levels = progress.levelHandler->leveldatas;
  const Leveldata& level = levels.at(static_cast<size_t>(ConstantVariable::CurrentLevel()));
  if (CurrentLvlName) CurrentLvlName->text = Localised(level.LevelName);
  if (CurrentTaskDes) progress.WriteCurrentGoalText(CurrentTaskDes->text);
  if (StarsHome) progress.ArrangeStar(StarsHome->gameObject());
}

void GameController::ClickToStart() {
  ConstantVariable::set_ContinueData("");
  BeginRun();
}

void GameController::BeginRun() {
  if (ReviveCoinText) {
    FormatTextInto(ReviveCoinText->text, Localised(ReviveCoinTextL),
                   {std::to_string(GetNeedCoin())});
  }
  if (CoinsTextInGame) CoinsTextInGame->text = std::to_string(ConstantVariable::TotalCoins());
  Show(DontTouchHere, true);
  Show(backBtn, true);
  if (engine::GameObject* screen = StartScreen.get()) {
    if (auto* group = screen->GetComponent<engine::CanvasGroup>()) {
      // The screen is on its way out: a second tap on it must not start the run again.
      group->interactable = false;
      group->blocksRaycasts = false;
      engine::FadeGroup(engine().tweens(), *group, 0.0f, kStartFadeSeconds)
          .OnComplete([screen = StartScreen] { Show(screen, false); });
    } else {
      screen->SetActive(false);
    }
  }
  if (engine::CanvasGroup* readOuts = PlayReadOuts.get()) {
    engine::FadeGroup(engine().tweens(), *readOuts, 1.0f, kStartFadeSeconds);
  }
  StartCoroutine(waitForCanJump());
  LevelProgressManager& progress = *levelProgressManager;
  progress.set_Coins(0);
  progress.set_Diamonds(0);
  progress.SetNewAchivements();
  runBegan(false);
}

engine::Routine GameController::waitForCanJump() {
  co_await engine::WaitForEndOfFrame{};
  if (PlayerController* player = playerController.get()) player->canJump = true;
}

void GameController::ClickToRestart() {
  engine().set_paused(false);
  ConstantVariable::needStartScreen = false;
  engine().ReloadActiveScene();
}

void GameController::ClickToExit() {
  engine().set_paused(false);
  ConstantVariable::needStartScreen = true;
  engine().ReloadActiveScene();
}

void GameController::ClickToBack() {
  if (paused_) return;
  paused_ = true;
  // Input comes back on continue only if it was on: a jump in flight, a continue screen or
  // a fall give it back themselves, and must not be overtaken by the pause.
  inputBeforeBack_ = playerController->canJump;
  playerController->canJump = false;
  // Game time stops behind the panel: a jump in flight, labels and routines wait for it.
  engine().set_paused(true);
  Show(PausePanel, true);
}

void GameController::ClickToContinue() {
  if (!paused_) return;
  paused_ = false;
  engine().set_paused(false);
  Show(PausePanel, false);
  if (inputBeforeBack_) StartCoroutine(waitForCanJump());
}

void GameController::ClickToLeaderBoard() {
  // Signed in: the leaderboard; signed out: sign-in first, which opens it once it succeeds.
  LeaderBoardManager::OpenFromButton(engine());
}

bool GameController::OpenStorePage() {
  engine::Device& device = engine().device();
  return device.OpenURL(FormatText(ratingLink, {device.applicationIdentifier()})) ||
         device.OpenURL(ConstantVariable::googleStoreUrl);
}

void GameController::ClickToRate() {
  // The prompt closes as rated only once a page is open; otherwise it says so and stays.
  if (OpenStorePage()) {
    Show(ReviewScreen, false);
  } else if (ReviewMessage) {
    ReviewMessage->text = StoreNotOpenedText;
  }
}

void GameController::ClickToLater() {
  Show(ReviewScreen, false);
}

void GameController::RewardCollected() {
  engine().log().Write("RewardCollected");
  if (CointText) CointText->text = std::to_string(ConstantVariable::TotalCoins());
}

}  // namespace tessaro
