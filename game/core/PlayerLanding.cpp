// Landing and scoring: what the character came down on, and what a landing earns.
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Text.h"
#include "game/core/Block.h"
#include "game/core/BlockSpawner.h"
#include "game/core/ConstantVariable.h"
#include "game/core/CourseMotion.h"
#include "game/core/FloatingLabel.h"
#include "game/core/GameHub.h"
#include "game/core/NumberFormat.h"
#include "game/core/PlayerController.h"

namespace tessaro {

void PlayerController::CheckResult() {
  std::vector<engine::RaycastHit>& hits = landingHits_;
  engine().physics().RaycastAll(transform().position(), {0.0f, -1.0f, 0.0f}, kLandingRayLength,
                                hits);
  for (const engine::RaycastHit& hit : hits) {
    if (hit.collider->gameObject().CompareTag("Block")) {
      PlaceBlock(hit.collider->gameObject());
      return;
    }
  }
  ConstantVariable::playSound(*audioSource, failHitClip);
  rb->set_constraints(engine::RigidbodyConstraints::None);
  fallen_ = true;
  gameController->playEvents.fell();
  GameOver();
}

void PlayerController::PlaceBlock(engine::GameObject& hitObj) {
  engine::GameObject& b = hitObj.transform().parent()->gameObject();
  BlockSpawner& spawner = *blockSpawner;
  if (&b == spawner.CurrentBlock.get()) {
    ConstantVariable::playSound(*audioSource, hitClip);
    canJump = true;
    gameController->playEvents.landedOnSameBlock();
    return;
  }

  SetBlockDir(engine().random().Range(0, 2));
  spawner.CurrentBlock = b;
  spawner.CurrentBlockScale = b.transform().localScale();
  GenerateRipple();  // every new block is marked by a ring on its top
  MoveCamera();
  const int v = GetScore();
  const PlayEvents& events = gameController->playEvents;
  ShowScore(v, events.scoreTarget ? events.scoreTarget() : glm::vec3(0.0f));
  ConstantVariable::playSound(*audioSource, hitClip);
  canJump = true;

  engine::GameObject* pickup = b.GetComponent<Block>()->coinOrDia.get();
  const bool pickupInFlight = pickup && checkDiaOrCoin;
  if (pickup && !pickupInFlight) {
    // Not touched on the way in: it stays on the block, out of reach.
    if (engine::Transform* trigger = pickup->transform().GetChild(0)) {
      if (auto* collider = trigger->gameObject().GetComponent<engine::Collider>()) {
        collider->set_enabled(false);
      }
    }
  }
  // The run counts the block and tests the goal with this landing's points, unless the
  // touched pickup is still flying: its arrival runs the test.
  events.landedOnNewBlock(v, pickupInFlight);
  spawner.SpawnBlock();
  checkDiaOrCoin = false;
}

int PlayerController::GetScore() const {
  return ByDifficulty(EasyScore, MidiumScore, HardScore);
}

void PlayerController::MoveCamera() {
  FollowCharacter(engine(), mainCam->transform(), transform().position(), blockSpawner->blockDir,
                  cameraStandBack);
}

void PlayerController::ShowScore(int value, glm::vec3 targetPos) {
  const engine::GameObject* tmpl = engine().LoadResource("scoreLable");
  engine::GameObject& label = engine().Instantiate(*tmpl, gameController->Canvas.get());
  label.GetComponent<engine::Text>()->text = Format00(value);
  const engine::Ref<PlayerController> self(this);
  FlyLabel(engine(), label, targetPos, [self, value] {
    PlayerController* player = self.get();
    if (!player) return;
    player->gameController->playEvents.scoreArrived(value);
    // A run that has ended in a fall stays cleared: its late points must not revive it.
    if (!player->fallen_) player->SaveGame();
  });
}

void PlayerController::GameOver() {
  StartCoroutine(waitForGO());
}

engine::Routine PlayerController::waitForGO() {
  co_await engine::WaitForSeconds{0.5f};
  gameController->playEvents.breakWanted();
  if (engine::Text* message = gameController->MessageText.get()) {
    message->gameObject().SetActive(false);
  }
  if (engine::GameObject* panel = gameController->GameOverPanel.get()) panel->SetActive(true);
  // The run's progress clears the saved run with the best score it stores.
  gameController->playEvents.gameOver();
}

void PlayerController::GenerateRipple() {
  const engine::GameObject* tmpl = engine().LoadResource("HitEffect");
  if (!tmpl) return;
  engine::GameObject& ripple = engine().Instantiate(*tmpl);
  ripple.transform().set_position(
      blockSpawner->CurrentBlock->transform().Find("TopPos")->position());
}

engine::Routine PlayerController::waitForDoKiil() {
  co_await engine::WaitForSeconds{0.5f};
  engine().tweens().Kill(transform());
}

}  // namespace tessaro
