#pragma once

#include <vector>

#include "engine/scene/GameObject.h"
#include "game/data/Texts.h"
#include "game/services/WorldBoard.h"

namespace engine {
class Engine;
}

namespace tessaro {

// The world board on the leaderboard screen: two tabs above its card, "This device" (the
// card as it opens) and "Everyone", which shows today's and the all-time best runs of the
// player's difficulty, with the player's place on each, in place of the device's rows.
class WorldBoardTabs : public engine::Behaviour<WorldBoardTabs> {
 public:
  engine::Ref<engine::GameObject> card;       // the leaderboard screen's card
  engine::Ref<engine::GameObject> panel;      // the world board, over the card's content
  engine::Ref<engine::GameObject> deviceTab;  // its buttons
  engine::Ref<engine::GameObject> everyoneTab;
  const TextTable* texts = nullptr;

  void ClickToShowDevice();
  void ClickToShowEveryone();
  bool showingEveryone() const { return showingEveryone_; }
  // Fills the panel with what the service answered.
  void Show(const WorldBoardView& view);
  const WorldBoardView& view() const { return view_; }

 private:
  void MarkTabs();

  WorldBoardView view_;
  bool showingEveryone_ = false;
  // The card's own content, hidden while the world board shows.
  std::vector<engine::Ref<engine::GameObject>> hidden_;
};

// Adds the world board to the leaderboard screen that is up (once per screen) and asks the
// service for the boards. Without a configured service, a line under the card says the world
// board cannot be reached and the card stays as it is.
void AttachWorldBoard(engine::Engine& engine, const TextTable& texts, WorldBoard& world);

}  // namespace tessaro
