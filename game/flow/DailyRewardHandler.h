#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/GameObject.h"
#include "game/flow/DailyRewardTuning.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace tessaro {

class GameController;

// The coins of the day: offered once when the boot found a new calendar day, flown as a label
// from the reward to the start screen's balance, and credited only when the label arrives.
class DailyRewardHandler : public engine::Behaviour<DailyRewardHandler>, public DailyRewardTuning {
 public:
  engine::Ref<GameController> gameController;
  engine::Ref<engine::GameObject> DailyRewardScreen;
  engine::Ref<engine::Text> rewardText;  // the flying label starts here
  engine::Ref<engine::Button> CollectBtn;
  // The flying label's colour: it lifts off the reward text, so it wears the same one.
  glm::vec4 flyingLabelColor{1.0f};

  void ClickToCollect();

 protected:
  void Start() override;

 private:
  void ShowScore(int value, glm::vec3 targetPos);
};

}  // namespace tessaro
