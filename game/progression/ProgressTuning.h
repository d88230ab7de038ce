#pragma once

#include <string>
#include <vector>

namespace tessaro {

// The run counters' tuning, read from the scene data under "LevelProgressManager"; the
// progress manager holds it as its base. Every value comes from the data.
struct ProgressTuning {
  int DiamondDevider = 0;                           // blocks of a segment per scheduled diamond
  int CoinsDevider = 0;                             // blocks of a segment per scheduled coin
  int BlocksConstant = 0;                           // the segment length after the last level
  int DiamondScore = 0;                             // points a banked diamond is worth
  int TimeForReviewScreen = 0;                      // minutes
  int LevelForReviewPopup = 0;                      // level number counted from 1
  std::vector<std::string> CongratulationsLevelUp;  // per language; {0} = the new level's name
  std::vector<std::string> CongratulationsReachDes;
  std::vector<std::string> CongratulationsGotStar;
  std::string CompleteStar;  // sprite of an earned star
};

}  // namespace tessaro
