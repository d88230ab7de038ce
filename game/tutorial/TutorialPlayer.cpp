/*
 * Drives the tutorial character through press, charge, jump and landing. Update turns the pointer
 * into Press, Hold and Release, while charger gathers the held time and decides whether the
 * release is early or jumps. Jump closes input through canJump and starts a tween whose end calls
 * CheckResult. That casts a ray down to find the block, then either shows the closing screen or
 * lets PlaceBlock spawn the next target and open input again.
 */
#include "game/tutorial/TutorialPlayer.h"

#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"
#include "game/core/CourseMotion.h"
#include "game/core/FloatingLabel.h"
#include "game/core/NumberFormat.h"
#include "game/tutorial/TutorialBlockSpawner.h"
#include "game/tutorial/TutorialController.h"

namespace tessaro {

namespace {
// The squash stops once the vertical scale is at or below this; charging goes on.
constexpr float kSquashLimit = 0.5f;
// The landing on the block that this many blocks placed made current ends the tutorial.
constexpr int kBlocksToFinish = 5;

// The entry for the player's language; the scene data holds one for every language.
const std::string& InLanguage(const std::vector<std::string>& texts) {
  // A negative language turns into a huge index, so it falls back to entry 0 like one past the
  // end. An empty list makes at() throw.
  const size_t index = static_cast<size_t>(ConstantVariable::getLanguage);
  return texts.at(index < texts.size() ? index : 0);
}
}  // namespace

void TutorialPlayer::set_score(int value) {
  _score = value;
  if (engine::Text* text = ScoreText.get()) text->text = Format00(value);
}

void TutorialPlayer::EnterSkip() {
  canJump = false;
}

void TutorialPlayer::Start() {
  audioSource = gameObject().GetComponent<engine::AudioSource>();
  landingHits_.reserve(8);
  // The unsquashed scales, which Release puts back after every attempt.
  ScaleObjOri = ScaleObj->localScale();
  upperScaleTmp = UpperPart->localScale();
  canJump = true;
}

void TutorialPlayer::Update() {
  if (!canJump) return;
  const engine::Input& input = engine().input();
  // All three in this order: a press and its release may fall in the same frame.
  if (input.GetMouseButtonDown(0)) Press();
  // realeseFing is true from the press until the charge is full, so holding on after that neither
  // charges nor repeats the message.
  if (input.GetMouseButton(0) && realeseFing) Hold();
  if (input.GetMouseButtonUp(0)) Release();
}

void TutorialPlayer::ShowEffect(bool shown) {
  if (engine::Transform* effect = transform().Find("Effect")) {
    effect->gameObject().SetActive(shown);
  }
}

void TutorialPlayer::Press() {
  InstructionPanel->SetActive(false);
  ShowEffect(true);
  // Jump builds its target height on this value.
  currentY = transform().position().y;
  ConstantVariable::playSound(*JumpaudioSource, longPressClip);
  realeseFing = true;
}

void TutorialPlayer::Hold() {
  const float dt = engine().time().deltaTime;
  charger += dt * increaseDevider;
  if (charger >= chargerMax) {
    // The frame that fills the charge ends here without a further squash. charger stays at or
    // above chargerMax, which Release reads as a full charge.
    realeseFing = false;
    JumpaudioSource->Stop();
    InstrctionMsg(InLanguage(tutorialController->releaseFinger));
    return;
  }
  const glm::vec3 scale = ScaleObj->localScale();
  if (scale.y <= kSquashLimit) return;
  // The same amount comes off the character and the block, so both sink in step.
  const float d = dt / shrinkDevider;
  ScaleObj->set_localScale({scale.x, scale.y - d, scale.z});
  // Dividing by the shrinking scale stretches the upper part against the squash: from 1.0, with
  // ScaleObj at 0.8, it becomes 1.25.
  UpperPart->set_localScale(
      {upperScaleTmp.x, upperScaleTmp.y / ScaleObj->localScale().y, upperScaleTmp.z});
  blockSpawnerTuto->CurrentBlockScaleDown(d);
}

void TutorialPlayer::Release() {
  // Also a release whose press came before input was taken again (during the last flight):
  // it never charged, so it is early.
  if (charger < chargerMax) {
    InstrctionMsg(InLanguage(tutorialController->fingerEarly));
    TutorialBlockSpawner& spawner = *blockSpawnerTuto;
    // An early release puts the block's scale back directly; a jump leaves that to
    // ShakeCurrentBlock, which adds the punch.
    spawner.CurrentBlock->transform().set_localScale(spawner.CurrentBlockScale);
    JumpaudioSource->Stop();
  } else {
    Jump();
  }
  ScaleObj->set_localScale(ScaleObjOri);
  UpperPart->set_localScale(upperScaleTmp);
  ShowEffect(false);
  // Cleared after both outcomes, so the next press charges from nothing.
  charger = 0.0f;
}

void TutorialPlayer::Jump() {
  InstructionPanel->SetActive(false);
  charger = chargerMax;
  ConstantVariable::playSound(*JumpaudioSource, jumpClip);
  // Input stays closed during the flight; PlaceBlock opens it again.
  canJump = false;
  TutorialBlockSpawner& spawner = *blockSpawnerTuto;
  spawner.ShakeCurrentBlock();

  const glm::vec3 me = transform().position();
  const glm::vec3 block = spawner.CurrentBlock->transform().position();
  // With a press height of 1.0 and a next block 0.2 higher, the jump aims for 1.2.
  const float y = currentY + spawner.topPosDif;
  // The full chargerMax is passed, not the time held, so a late release jumps no further than a
  // prompt one.
  const auto [target, spin] = JumpToward(spawner.blockDir, me, block, y, chargerMax);
  auto& tweens = engine().tweens();
  tweens.LocalRotateAdd(transform(), spin, jumpDuration);
  tweens.Jump(transform(), target, jumpPower, 1, jumpDuration)
      .SetEase(engine::Ease::Linear)
      .OnComplete([life = engine::Ref<TutorialPlayer>(this)] {
        if (TutorialPlayer* self = life.get()) self->CheckResult();
      });
}

void TutorialPlayer::CheckResult() {
  std::vector<engine::RaycastHit>& hits = landingHits_;
  engine().physics().RaycastAll(transform().position(), {0.0f, -1.0f, 0.0f}, kLandingRayLength,
                                hits);
  engine::GameObject* surface = nullptr;
  for (const engine::RaycastHit& hit : hits) {
    // Hits without the tag are passed over; the first tagged one in the list is taken as the
    // landing surface.
    if (hit.collider->gameObject().CompareTag("Block")) {
      surface = &hit.collider->gameObject();
      break;
    }
  }
  // Off every block the tutorial simply waits: there is no fall to recover from here.
  if (!surface) return;
  // Start places block 1 and each landing on a new block places one more, so the counter reads 1
  // at the first such landing and 5 at the fifth, which ends here. canJump stays false from then
  // on.
  if (blockSpawnerTuto->blockCounter >= kBlocksToFinish) {
    ShowScore(1, ScoreText->transform().position());
    ConstantVariable::playSound(*JumpaudioSource, congratulationClip);
    ContinueBtn->SetActive(true);
    CongratulationsScreen->SetActive(true);
    return;
  }
  PlaceBlock(*surface);
}

void TutorialPlayer::PlaceBlock(engine::GameObject& hitObj) {
  // The collider sits on a child of the block, so the parent is what is compared with
  // CurrentBlock. That parent must exist.
  engine::GameObject& b = hitObj.transform().parent()->gameObject();
  TutorialBlockSpawner& spawner = *blockSpawnerTuto;
  // Coming down on the same block again gives no point and no new block, just the sound and
  // another try.
  if (&b != spawner.CurrentBlock.get()) {
    // The direction and the current block are set before SpawnBlock, which reads both; the camera
    // then follows the new direction.
    SetBlockDir(engine().random().Range(0, 2));
    spawner.CurrentBlock = b;
    // Saved before the next press can squash the block, since this is the scale restored later.
    spawner.CurrentBlockScale = b.transform().localScale();
    spawner.SpawnBlock();
    MoveCamera();
    ShowScore(1, ScoreText->transform().position());
  }
  ConstantVariable::playSound(*audioSource, hitClip);
  canJump = true;
}

void TutorialPlayer::SetBlockDir(int value) {
  // Zero means forward; other values mean left.
  blockSpawnerTuto->blockDir = value == 0 ? BlockDir::Forward : BlockDir::Left;
}

void TutorialPlayer::MoveCamera() {
  FollowCharacter(engine(), mainCam->transform(), transform().position(),
                  blockSpawnerTuto->blockDir, cameraStandBack);
}

void TutorialPlayer::ShowScore(int value, glm::vec3 targetPos) {
  const engine::GameObject* tmpl = engine().LoadResource("scoreLable");
  engine::GameObject& label = engine().Instantiate(*tmpl, canvasM.get());
  // The label shows value, while the score itself changes when the label's flight is done.
  label.GetComponent<engine::Text>()->text = Format00(value);
  // Each label adds one point whatever it showed: the score counts landings.
  FlyLabel(engine(), label, targetPos, [life = engine::Ref<TutorialPlayer>(this)] {
    if (TutorialPlayer* self = life.get()) self->set_score(self->score() + 1);
  });
}

void TutorialPlayer::InstrctionMsg(const std::string& str) {
  engine().log().Print("InstrctionMsg------------>", str);
  Instruction->text = str;
  InstructionPanel->SetActive(true);
}

}  // namespace tessaro
