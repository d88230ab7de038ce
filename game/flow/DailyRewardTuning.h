#pragma once

namespace tessaro {

// Read from the scene data under "DailyRewardHandler"; the handler holds it as its base.
struct DailyRewardTuning {
  int RewardAmount = 0;  // coins given per reward
};

}  // namespace tessaro
