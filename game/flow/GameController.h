#pragma once

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/core/GameHub.h"

namespace tessaro {

class LevelProgressManager;

// The flow around a run. It is the scene's hub (`GameHub`): the character, the shared
// widgets and the play events live in that record; the run counters are reached here.
class GameController : public engine::Behaviour<GameController, GameHub> {
 public:
  engine::Ref<LevelProgressManager> levelProgressManager;
  engine::Ref<engine::GameObject> DontTouchHere;
  engine::Ref<engine::GameObject> backBtn;

  // Reloads the scene and begins play at once.
  void ClickToRestart();

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace tessaro
