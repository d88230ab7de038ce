#pragma once

#include <functional>
#include <string>

#include <glm/vec4.hpp>

#include "engine/scene/GameObject.h"
#include "game/flow/PotionStoreTuning.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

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
  // The buy button's face: in the colour of paid actions while the balance covers the price,
  // muted when it does not, as the revive is (a press still says why).
  engine::Ref<engine::Image> BuyButtonFace;
  glm::vec4 BuyColor{1.0f};
  glm::vec4 BuyShortColor{1.0f};
  // The outcome's colour: a purchase made, a purchase refused.
  glm::vec4 SuccessColor{1.0f};
  glm::vec4 RefusalColor{1.0f};

  void ClickToBuyPotion();

 protected:
  void OnEnable() override;

 private:
  void SetData();
  void Tell(const std::string& text, glm::vec4 color);
};

}  // namespace tessaro
