#pragma once

#include "engine/scene/GameObject.h"
#include "game/flow/PotionStoreTuning.h"

namespace engine {
class Text;
}

namespace tessaro {

// The potion store: one revive potion per press, paid in coins, each purchase stored at once.
// It sits on the store screen and refreshes each time the screen opens.
class PotionStoreHandler : public engine::Behaviour<PotionStoreHandler>, public PotionStoreTuning {
 public:
  // The store's own wording: the same in every language.
  static constexpr const char* kPotionFormat = "Resurrection potion :- {0}";
  static constexpr const char* kNotEnough = "Coins is not enough.";
  static constexpr const char* kSuccess = "Success.";

  engine::Ref<engine::Text> postionText;
  engine::Ref<engine::Text> CoinText;
  engine::Ref<engine::Text> MessageText;

  void ClickToBuyPotion();

 protected:
  void OnEnable() override;

 private:
  void SetData();
};

}  // namespace tessaro
