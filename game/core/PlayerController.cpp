/*
 * Turns a held pointer into a jump. Pressing starts a charge, holding builds it up while the
 * character and its block squash, and releasing sends the character along the course direction by
 * a distance drawn from the charge. The end of the arc calls CheckResult, and canJump closes the
 * loop: Jump clears it and a landing on a block sets it again, so input in flight is ignored.
 */
#include "game/core/PlayerController.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenSystem.h"
#include "game/core/BlockSpawner.h"
#include "game/core/ConstantVariable.h"
#include "game/core/CourseMotion.h"
#include "game/core/GameHub.h"

namespace tessaro {

namespace {
constexpr float kSquashLimit = 0.5f;
constexpr float kSpinLengthFactor = 1.2f;
}  // namespace

void PlayerController::Awake() {
  blockSpawner = engine().FindObjectOfType<BlockSpawner>();
  gameController = engine().FindObjectOfType<GameHub>();
  MakeSnapshotRoom();
  landingHits_.reserve(8);
}

void PlayerController::Start() {
  gameController->playEvents.characterStarted();
  // Both rest scales are recorded before the first squash; Jump puts them back on release.
  ScaleObjOri = ScaleObj->localScale();
  audioSource = gameObject().GetComponent<engine::AudioSource>();
  upperScaleTmp = UpperPart->localScale();
  rb = gameObject().GetComponent<engine::Rigidbody>();
}

void PlayerController::SetBlockDir(int value) {
  blockSpawner->blockDir = value == 0 ? BlockDir::Forward : BlockDir::Left;
}

void PlayerController::Update() {
  if (!canJump || ConstantVariable::IsPointerOverUIObject()) return;
  const engine::Input& input = engine().input();

  if (input.GetMouseButtonDown(0)) {
    // Marks a press that was accepted. A hold or release whose press fell in flight or over the UI
    // finds it false and does nothing.
    check = true;
    if (engine::Transform* effect = transform().Find("Effect")) {
      effect->gameObject().SetActive(true);
    }
    currentY = transform().position().y;
    ConstantVariable::playSound(*JumpaudioSource, longPressClip);
  }

  if (input.GetMouseButton(0) && check) {
    const float dt = engine().time().deltaTime;
    charger += dt * increaseDevider;
    const glm::vec3 scale = ScaleObj->localScale();
    // Ends the squash but not the charge, which grows for as long as the pointer is held.
    if (scale.y > kSquashLimit) {
      const float d = dt / shrinkDevider;
      ScaleObj->set_localScale({scale.x, scale.y - d, scale.z});
      // Dividing by the body's scale cancels the squash for the upper part: at a body scale of
      // 0.5, its y scale doubles.
      UpperPart->set_localScale(
          {upperScaleTmp.x, upperScaleTmp.y / ScaleObj->localScale().y, upperScaleTmp.z});
      blockSpawner->CurrentBlockScaleDown(d);
    }
  }

  if (input.GetMouseButtonUp(0) && check) Jump();
}

void PlayerController::Jump() {
  check = false;
  if (engine::Transform* effect = transform().Find("Effect")) {
    effect->gameObject().SetActive(false);
  }
  ConstantVariable::playSound(*JumpaudioSource, jumpClip);
  canJump = false;

  ScaleObj->set_localScale(ScaleObjOri);
  UpperPart->set_localScale(upperScaleTmp);
  blockSpawner->ShakeCurrentBlock();

  BlockSpawner& spawner = *blockSpawner;
  const glm::vec3 me = transform().position();
  const glm::vec3 block = spawner.CurrentBlock->transform().position();
  const float y = currentY + spawner.topPosDif;
  const auto [target, spin] = JumpToward(spawner.blockDir, me, block, y, charger);

  auto& tweens = engine().tweens();
  // The spin outlasts the arc: a 0.5 s jump turns for 0.6 s, past the landing check.
  tweens.LocalRotateAdd(transform(), spin, kSpinLengthFactor * jumpDuration);
  tweens.Jump(transform(), target, jumpPower, 1, jumpDuration)
      .SetEase(engine::Ease::Linear)
      .OnComplete([this, life = engine::Ref<PlayerController>(this)] {
        if (life) CheckResult();
      });
  charger = 0.0f;
}

}  // namespace tessaro
