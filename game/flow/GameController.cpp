#include "game/flow/GameController.h"

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"
#include "game/core/PlayerController.h"
#include "game/progression/LevelProgressManager.h"

namespace tessaro {

void GameController::Awake() {
  playerController = engine().FindObjectOfType<PlayerController>();
}

void GameController::Start() {
  engine().log().Print("Total Star --->", ConstantVariable::TotalCoins());
  // The start screen arrives with the game screen; until then every load begins play at once.
  LevelProgressManager& progress = *levelProgressManager;
  progress.set_Coins(0);
  progress.set_Diamonds(0);
  if (backBtn) backBtn->SetActive(true);
  playerController->canJump = true;
  progress.SetNewAchivements();
  if (DontTouchHere) DontTouchHere->SetActive(true);
  if (CoinsTextInGame) CoinsTextInGame->text = std::to_string(ConstantVariable::TotalCoins());
}

void GameController::ClickToRestart() {
  ConstantVariable::needStartScreen = false;
  engine().ReloadActiveScene();
}

}  // namespace tessaro
