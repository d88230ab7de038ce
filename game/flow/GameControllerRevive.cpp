// The revive after a fall: a potion when one is held, else the price in coins.
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Text.h"
#include "game/core/BlockSpawner.h"
#include "game/core/ConstantVariable.h"
#include "game/core/PlayerController.h"
#include "game/core/TextFormat.h"
#include "game/flow/GameController.h"
#include "game/progression/LevelProgressManager.h"

namespace tessaro {

namespace {
// The message shakes in canvas units (a screen is 1080 wide), far enough to catch the eye.
constexpr float kMessageShakeStrength = 18.0f;
constexpr float kMessageShakeSeconds = 0.5f;
}  // namespace

int GameController::GetNeedCoin() const {
  return ByDifficulty(CoinsNeedForEasy, CoinsNeedForMedium, CoinsNeedForHard);
}

void GameController::SetGameOverTexts() {
  if (ReviveCoinText) {
    ReviveCoinText->text =
        ConstantVariable::revivePotion() > 0
            ? Localised(RevivePotionTextL)
            : FormatText(Localised(ReviveCoinTextL), {std::to_string(GetNeedCoin())});
  }
  if (GameOverScoreText) {
    GameOverScoreText->text = FormatText(
        Localised(ScoreBesideBestL), {std::to_string(levelProgressManager->Score()),
                                      std::to_string(ConstantVariable::GetInt(keys::HighScore))});
  }
}

void GameController::ClickToRevive() {
  // Only a fallen character on the open game-over panel can be revived, and only once.
  if (!GameOverPanel || !GameOverPanel->activeSelf()) return;
  const int potions = ConstantVariable::revivePotion();
  if (potions > 0) {
    ConstantVariable::set_revivePotion(potions - 1);
    engine().log().Print("Revive with a potion, potions left ", potions - 1);
    Revive();
    return;
  }
  const int need = GetNeedCoin();
  const int balance = ConstantVariable::TotalCoins();
  if (balance >= need) {
    ConstantVariable::set_TotalCoins(balance - need);
    if (CoinsTextInGame) CoinsTextInGame->text = std::to_string(balance - need);
    Revive();
    return;
  }
  if (engine::Text* message = MessageText.get()) {
    message->gameObject().SetActive(true);
    engine().tweens().ShakePosition(message->transform(), kMessageShakeSeconds,
                                    kMessageShakeStrength, 10, 90.0f, false, true);
  }
}

void GameController::Revive() {
  SetPlayerPosition();
  if (GameOverPanel) GameOverPanel->SetActive(false);
  playerController->SaveGame();
  runBegan(true);
}

void GameController::SetPlayerPosition() {
  PlayerController& player = *playerController;
  if (engine::Rigidbody* body = player.rb.get()) {
    body->set_constraints(engine::RigidbodyConstraints::FreezeRotation |
                          engine::RigidbodyConstraints::FreezePositionX |
                          engine::RigidbodyConstraints::FreezePositionZ);
  }
  engine::Transform& block = player.blockSpawner->CurrentBlock->transform();
  const glm::vec3 at = block.position();
  const float top = block.Find("TopPos")->position().y;
  player.transform().set_eulerAngles(glm::vec3(0.0f));
  player.transform().set_position({at.x, top + 1.0f, at.z});
  player.OnPutBackOnBlock();
  StartCoroutine(waitForCanJump());
}

}  // namespace tessaro
