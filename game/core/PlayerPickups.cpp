// Pickups: a diamond or coin touched during a jump flies to its counter and is credited.
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "game/core/ConstantVariable.h"
#include "game/core/GameHub.h"
#include "game/core/PlayerController.h"

namespace tessaro {

// Sends a touched pickup to its counter and credits it on arrival, not on touch. The trigger is
// closed at once and checkDiaOrCoin set, which tells PlaceBlock to leave the goal test to the
// arrival. MoveObj then hangs the pickup on the camera and runs two tweens, a rise and a flight,
// before the credit callback reports to the hub and the pickup is destroyed.
void PlayerController::OnTriggerEnter(engine::Collider& other) {
  SetDiamondAndCoin(other);
}

void PlayerController::SetDiamondAndCoin(engine::Collider& other) {
  // A closed collider belongs to a pickup already taken, or to one PlaceBlock put out of reach, so
  // it earns nothing.
  if (!other.enabled()) return;
  engine::Transform& cam = mainCam->transform();
  if (other.gameObject().CompareTag("Diamond")) {
    checkDiaOrCoin = true;
    other.set_enabled(false);
    MoveObj(other, cam.Find("DiaPos")->localPosition(), [this] { CreditDiamond(); });
  }
  if (other.gameObject().CompareTag("Coin")) {
    checkDiaOrCoin = true;
    other.set_enabled(false);
    MoveObj(other, cam.Find("CoinPos")->localPosition(), [this] { CreditCoin(); });
  }
}

void PlayerController::MoveObj(engine::Collider& other, glm::vec3 tPos,
                               std::function<void()> callBack) {
  engine::Transform* root = other.transform().parent();
  if (!root) return;
  // The target is a position local to the camera, so the pickup must be its child; the flight then
  // stays on course while the camera moves.
  root->SetParent(&mainCam->transform(), true);
  const float rise = other.transform().localPosition().y + 1.5f;
  auto& tweens = engine().tweens();
  const engine::Ref<engine::Transform> r(root);
  const engine::Ref<PlayerController> self(this);
  // The callback is moved on to the second step, never copied (a copy goes to the heap).
  tweens.LocalMoveY(*root, rise, 0.3f)
      .OnComplete([=, callBack = std::move(callBack), &tweens]() mutable {
        if (!r) return;
        tweens.LocalMove(*r, tPos, 0.5f).OnComplete([r, self, callBack = std::move(callBack)] {
          engine::Transform* arrived = r.get();
          if (!arrived) return;
          // The callback holds a bare pointer to the controller, so it runs only while self is
          // alive. The pickup is destroyed either way.
          if (callBack && self) callBack();
          arrived->gameObject().engine().Destroy(arrived->gameObject());
        });
      });
}

void PlayerController::CreditDiamond() {
  gameController->playEvents.pickedUp(
      PickupKind::Diamond, ByDifficulty(EasyDiamond, MidiumDiamond, HardDiamond), GetScore());
}

void PlayerController::CreditCoin() {
  gameController->playEvents.pickedUp(PickupKind::Coin,
                                      ByDifficulty(EasyCoins, MidiumCoins, HardCoins), GetScore());
}

}  // namespace tessaro
