#pragma once

#include "engine/scene/GameObject.h"
#include "game/flow/GameController.h"

namespace tessaro {

// Sits on the game-over panel: each time the panel opens, its price and score lines show the
// balance, the potions and the best score of that moment.
class GameOverPanelView : public engine::Behaviour<GameOverPanelView> {
 public:
  engine::Ref<GameController> gameController;

 protected:
  void OnEnable() override {
    if (GameController* gc = gameController.get()) gc->SetGameOverTexts();
  }
};

}  // namespace tessaro
