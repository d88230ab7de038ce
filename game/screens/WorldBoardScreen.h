#pragma once

#include <vector>

#include "engine/scene/GameObject.h"
#include "game/data/Texts.h"
#include "game/services/WorldBoard.h"

namespace engine {
class Engine;
class Image;
class Text;
}  // namespace engine

namespace tessaro {

// The world board on the leaderboard screen: two tabs above its card, "This device" (the
// card as it opens) and "Everyone", which shows today's and the all-time best runs of the
// player's difficulty, with the player's place on each, in place of the device's rows. Made
// once with the screen, hidden, with room for the most rows a board shows.
class WorldBoardTabs : public engine::Behaviour<WorldBoardTabs> {
 public:
  static constexpr int kRowsPerBoard = 5;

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
  // Whether the tabs are up on the screen: a screen opened without a configured service
  // shows the line that says the world board is out of reach instead.
  bool attached() const { return attached_; }

 private:
  friend void BuildWorldBoard(engine::Engine& engine);
  friend void AttachWorldBoard(engine::Engine& engine, const TextTable& texts, WorldBoard& world);
  struct Row {
    engine::Ref<engine::Image> line;
    engine::Ref<engine::Text> rank, name, score;
  };
  // One board's kept labels: its heading, its best runs and the player's place.
  struct Period {
    engine::Ref<engine::Text> heading, empty, place;
    Row rows[kRowsPerBoard];
  };
  void MarkTabs();
  void FillPeriod(const Period& kept, const char* heading, const WorldBoardPeriod& period,
                  float top);

  engine::Ref<engine::GameObject> unreachable_;  // the line under the card without a service
  engine::Ref<engine::Text> title_, status_;
  Period today_, allTime_;
  bool attached_ = false;
  uint64_t attachedTo_ = 0;  // the opening of the screen the tabs were last set up for

  WorldBoardView view_;
  bool showingEveryone_ = false;
  // The card's own content, hidden while the world board shows.
  std::vector<engine::Ref<engine::GameObject>> hidden_;
};

// Makes the world board's parts, hidden, on the kept leaderboard screen (made first if it is
// not yet).
void BuildWorldBoard(engine::Engine& engine);
// Sets the world board up on the leaderboard screen that is up (once per opening) and asks the
// service for the boards. Without a configured service, a line under the card says the world
// board cannot be reached and the card stays as it is.
void AttachWorldBoard(engine::Engine& engine, const TextTable& texts, WorldBoard& world);

}  // namespace tessaro
