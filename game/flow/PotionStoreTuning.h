#pragma once

namespace tessaro {

// Read from the scene data under "PotionStoreHandler"; the store holds it as its base.
struct PotionStoreTuning {
  int CoinsNeed = 0;  // price of one revive potion in coins
};

}  // namespace tessaro
