#pragma once

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

namespace tessaro {

// The tutorial's instructions in every language and its hand-over to the game.
class TutorialController : public engine::Behaviour<TutorialController> {
 public:
  // One entry per language index (0 English, 1 Chinese).
  std::vector<std::string> releaseFinger;  // the charge is full
  std::vector<std::string> fingerEarly;    // released before the full charge

  // The continue control: the tutorial counts as done before the game starts loading, so a
  // launch that stops during the load does not teach it again.
  void clickToContinue();
};

}  // namespace tessaro
