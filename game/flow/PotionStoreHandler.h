#pragma once

#include <functional>
#include <string>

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
  engine::Ref<engine::Text> postionText;
  engine::Ref<engine::Text> CoinText;
  engine::Ref<engine::Text> MessageText;
  // The store's wording in the player's language: the count ("{0}" = the potions held), and
  // the outcome of a purchase.
  std::string PotionFormat;
  std::string SuccessText;
  std::string NotEnoughText;
  // Runs after each purchase, so that the balance shown behind the store follows at once.
  std::function<void()> purchased;

  void ClickToBuyPotion();

 protected:
  void OnEnable() override;

 private:
  void SetData();
};

}  // namespace tessaro
