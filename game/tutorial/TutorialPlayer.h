#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "game/tutorial/TutorialPlayerTuning.h"

namespace engine {
class AudioSource;
class Camera;
class Text;
struct AudioClip;
}  // namespace engine

namespace tessaro {

class TutorialBlockSpawner;
class TutorialController;

// The tutorial's character. It teaches press, hold and release: the charge stops at
// `chargerMax` and says so, a release before it says so too and makes no jump, and every full
// jump is exactly `chargerMax` long, so it always reaches the next block. Five landings on new
// blocks end the tutorial.
class TutorialPlayer : public engine::Behaviour<TutorialPlayer>, public TutorialPlayerTuning {
 public:
  using Clip = std::shared_ptr<const engine::AudioClip>;

  engine::Ref<TutorialController> tutorialController;
  engine::Ref<engine::GameObject> InstructionPanel;  // hidden at each press and each jump
  engine::Ref<engine::GameObject> ContinueBtn;
  engine::Ref<engine::GameObject> CongratulationsScreen;
  engine::Ref<engine::Camera> mainCam;
  glm::vec3 cameraStandBack{0.0f};      // the camera's pull-back along its view, set with it
  engine::Ref<engine::Text> ScoreText;  // floating score labels fly to it
  engine::Ref<engine::Text> Instruction;
  engine::Ref<engine::AudioSource> JumpaudioSource;
  Clip longPressClip;
  Clip jumpClip;
  Clip hitClip;
  Clip congratulationClip;
  engine::Ref<engine::Transform> UpperPart;  // counter-scaled while the character squashes
  engine::Ref<engine::Transform> ScaleObj;   // the part that squashes
  engine::Ref<engine::Transform> canvasM;    // floating labels are made under it
  bool canJump = false;                      // the one guard on input
  engine::Ref<TutorialBlockSpawner> blockSpawnerTuto;

  // The skip control's press: from here on no press is taken, so the press that lands on the
  // control does not start a charge.
  void EnterSkip();

 protected:
  void Start() override;
  void Update() override;

 private:
  int score() const { return _score; }
  void set_score(int value);

  void Press();
  void Hold();
  void Release();
  void Jump();
  void CheckResult();
  void PlaceBlock(engine::GameObject& hitObj);
  void SetBlockDir(int value);
  void MoveCamera();
  void ShowScore(int value, glm::vec3 targetPos);
  void InstrctionMsg(const std::string& str);
  void ShowEffect(bool shown);

  bool realeseFing = false;                      // charging goes on only while set
  std::vector<engine::RaycastHit> landingHits_;  // what the landing ray met, kept for its room
  glm::vec3 upperScaleTmp{1.0f};
  glm::vec3 ScaleObjOri{1.0f};
  float currentY = 0.0f;  // the character's world y at the last press
  float charger = 0.0f;
  engine::Ref<engine::AudioSource> audioSource;  // the character's own: the landing sound
  int _score = 0;
};

}  // namespace tessaro
