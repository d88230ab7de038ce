#pragma once

#include "engine/scene/Component.h"
#include "game/core/PlayEvents.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

namespace tessaro {

class PlayerController;

// What every layer of the game reaches through the game screen controller: the character,
// the shared widgets and the play events. The game screen controller is this record, so the
// character, the spawner and the run counters find it without knowing the game screen.
class GameHub : public engine::Component {
 public:
  engine::Ref<PlayerController> playerController;  // found at creation
  engine::Ref<engine::Transform> Canvas;           // parent of every floating label
  engine::Ref<engine::GameObject> GameOverPanel;
  engine::Ref<engine::Text> MessageText;
  engine::Ref<engine::Text> CointText;
  engine::Ref<engine::Text> CoinsTextInGame;
  PlayEvents playEvents;
};

}  // namespace tessaro
