#pragma once

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {
class Text;
}

namespace tessaro {

class LevelProgressManager;
class PlayerController;

// The flow around a run, and the hub through which the scene's components reach each other.
class GameController : public engine::Behaviour<GameController> {
 public:
  engine::Ref<PlayerController> playerController;  // found at creation
  engine::Ref<LevelProgressManager> levelProgressManager;
  engine::Ref<engine::Transform> Canvas;  // parent of every floating label
  engine::Ref<engine::GameObject> GameOverPanel;
  engine::Ref<engine::GameObject> DontTouchHere;
  engine::Ref<engine::GameObject> backBtn;
  engine::Ref<engine::Text> CointText;
  engine::Ref<engine::Text> CoinsTextInGame;
  engine::Ref<engine::Text> MessageText;

  // Reloads the scene and begins play at once.
  void ClickToRestart();

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace tessaro
