#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/base/Routine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "game/core/ContinueData.h"
#include "game/core/PlayerTuning.h"

namespace engine {
class AudioSource;
class Camera;
class Collider;
class Rigidbody;
struct AudioClip;
}  // namespace engine

namespace tessaro {

class BlockSpawner;
class GameHub;

// The character: charges while the pointer is held, jumps on release, checks where it came
// down, scores, collects pickups on the way, and writes the snapshot of the run.
class PlayerController : public engine::Behaviour<PlayerController>, public PlayerTuning {
 public:
  using Clip = std::shared_ptr<const engine::AudioClip>;

  engine::Ref<engine::AudioSource> JumpaudioSource;
  Clip hitClip;
  Clip centerHitClip;  // played by no operation
  Clip failHitClip;
  Clip longPressClip;
  Clip jumpClip;
  engine::Ref<engine::Transform> ScaleObj;
  engine::Ref<engine::Transform> UpperPart;
  engine::Ref<engine::Camera> mainCam;
  glm::vec3 cameraStandBack{0.0f};  // the camera's pull-back along its view, set with it
  bool canJump = false;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<BlockSpawner> blockSpawner;

  void MoveCamera();
  void SaveGame();
  // The snapshot SaveGame stores, for a change that stores it together with other values;
  // the text is the player's own and good until the next snapshot.
  const std::string& SnapshotText() const;

  // True from a missed landing until the character is put back on a block.
  bool fallen() const { return fallen_; }
  // Called when a revive or a resume puts the character back on its block.
  void OnPutBackOnBlock() { fallen_ = false; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  // The snapshot of the run as SaveGame stores it, written into snapshot_.text.
  void WriteSnapshot() const;
  // A block's record is some sixty characters: room for twice that.
  static constexpr size_t kBlockTextRoom = 128;
  // Pickups listed for one segment: its pickup schedule, copied into each snapshot.
  static constexpr size_t kPickupListRoom = 64;
  void MakeSnapshotRoom();
  // What the snapshot is written from and into, kept from landing to landing for its room.
  // Every snapshot writes it all again, so a controller set up again as a fresh one keeps the
  // room it has (Awake tops it up), and a copy starts empty.
  struct Snapshot {
    Snapshot() = default;
    Snapshot(const Snapshot&) {}
    Snapshot& operator=(const Snapshot&) { return *this; }
    ContinueData run;
    BlockData block;
    std::string text;
    std::vector<std::string> spareBlockTexts;  // texts of blocks no longer on the course
  };
  mutable Snapshot snapshot_;
  std::vector<engine::RaycastHit> landingHits_;  // what the landing ray met, kept for its room

  void SetBlockDir(int value);
  void Jump();

  // Landing and scoring.
  void CheckResult();
  void PlaceBlock(engine::GameObject& hitObj);
  int GetScore() const;
  void ShowScore(int value, glm::vec3 targetPos);
  void GameOver();
  engine::Routine waitForGO();
  void GenerateRipple();
  engine::Routine waitForDoKiil();

  // Pickups.
  void SetDiamondAndCoin(engine::Collider& other);
  void MoveObj(engine::Collider& other, glm::vec3 tPos, std::function<void()> callBack);
  void CreditDiamond();
  void CreditCoin();

  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<GameHub> gameController;  // the scene's hub, found at creation
  float charger = 0.0f;
  float currentY = 0.0f;
  glm::vec3 ScaleObjOri{1.0f};
  glm::vec3 upperScaleTmp{1.0f};
  bool check = false;
  bool checkDiaOrCoin = false;
  bool fallen_ = false;
};

}  // namespace tessaro
