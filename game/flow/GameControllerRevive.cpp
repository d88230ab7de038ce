// The revive after a fall: a potion when one is held, else the price in coins.
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Image.h"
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
  const bool potion = ConstantVariable::revivePotion() > 0;
  if (ReviveCoinText) {
    if (potion) {
      ReviveCoinText->text = Localised(RevivePotionTextL);
    } else {
      FormatTextInto(ReviveCoinText->text, Localised(ReviveCoinTextL),
                     {std::to_string(GetNeedCoin())});
    }
  }
  // Still tappable when short, so the tap can say why; it only no longer looks like a way on.
  if (engine::Image* face = ReviveButtonFace.get()) {
    const bool paid = potion || ConstantVariable::TotalCoins() >= GetNeedCoin();
    face->color = paid ? ReviveColor : ReviveShortColor;
  }
  if (GameOverScoreText) {
    FormatTextInto(GameOverScoreText->text, Localised(ScoreBesideBestL),
                   {std::to_string(levelProgressManager->Score()),
                    std::to_string(ConstantVariable::GetInt(keys::HighScore))});
  }
}

void GameController::ClickToRevive() {
  // Only a fallen character on the open game-over panel can be revived, and only once.
  if (!GameOverPanel || !GameOverPanel->activeSelf()) return;
  const int potions = ConstantVariable::revivePotion();
  if (potions > 0) {
    engine().log().Print("Revive with a potion, potions left ", potions - 1);
    Revive(engine::PreferenceBatch().SetInt(keys::revivePotion.name, potions - 1));
    return;
  }
  const int need = GetNeedCoin();
  const int balance = ConstantVariable::TotalCoins();
  if (balance >= need) {
    if (CoinsTextInGame) CoinsTextInGame->text = std::to_string(balance - need);
    Revive(engine::PreferenceBatch().SetInt(keys::TotalCoins.name, balance - need));
    return;
  }
  if (engine::Text* message = MessageText.get()) {
    message->gameObject().SetActive(true);
    engine().tweens().ShakePosition(message->transform(), kMessageShakeSeconds,
                                    kMessageShakeStrength, 10, 90.0f, false, true);
  }
}

void GameController::Revive(engine::PreferenceBatch price) {
  SetPlayerPosition();
  if (GameOverPanel) GameOverPanel->SetActive(false);
  // The price and the run it buys back are stored as one: a kill between them would take the
  // price and lose the run.
  ConstantVariable::Commit(
      price.SetString(keys::ContinueData.name, playerController->SnapshotText()));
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
