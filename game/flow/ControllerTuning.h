#pragma once

#include <string>

namespace tessaro {

// The game screen's tuning, read from the scene data under "GameController"; the controller
// holds it as its base.
struct ControllerTuning {
  int CoinsNeedForEasy = 0;  // the revive price, by difficulty
  int CoinsNeedForMedium = 0;
  int CoinsNeedForHard = 0;
  std::string ratingLink;  // the store page for rating; {0} = the application identifier
};

}  // namespace tessaro
