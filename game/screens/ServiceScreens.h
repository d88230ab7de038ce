#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/data/Texts.h"
#include "game/screens/UiBuild.h"
#include "game/services/LocalAds.h"
#include "game/services/LocalGameServices.h"

namespace engine {
class Engine;
class Image;
class Text;
}  // namespace engine

namespace tessaro {

// The break that the local ad stand-ins show: a card over the whole screen that counts down a
// few seconds and then offers its close button. While it is up game time stands still (as a
// phone's full-screen ad stops the game), the game is silent and the card takes every touch;
// closing it gives all three back. The card is made once, hidden, and every break fills it
// again and shows it; closing hides it for the next one.
class BreakCard : public engine::Behaviour<BreakCard> {
 public:
  float seconds = 0.0f;         // of the countdown
  std::string countdownFormat;  // "{0}" stands for the seconds left
  engine::Ref<engine::Text> countdown;
  engine::Ref<engine::GameObject> closeButton;
  // The card's other texts, written again at each opening.
  engine::Ref<engine::Text> title, upNext, tipTitle, tip;
  // Runs once, when the card is closed. A copy of the card takes none: the callback belongs to
  // the break that opened this card.
  struct Closed {
    BreakClosed run;
    Closed() = default;
    Closed(const Closed&) {}
    Closed& operator=(const Closed&) {
      run = nullptr;
      return *this;
    }
  } closed;

  // Starts the countdown once the fields are set.
  void Begin();
  void ClickToClose();
  bool closable() const { return begun_ && left_ <= 0.0f; }
  // Up from its opening to the end of the frame it was closed in, as a card that went with
  // its close would have been still there until then.
  bool up() const;
  // Counts the openings: tells one break from the next, on the one card.
  uint64_t openings() const { return openings_; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void Refresh();
  void Silence();
  void GiveTimeBack();

  float left_ = 0.0f;
  int shownSeconds_ = -1;  // the whole seconds the countdown reads, -1 before it is written
  bool begun_ = false;
  bool done_ = false;
  bool wasPaused_ = false;  // a pause that was on before the card came keeps on after it
  uint64_t openings_ = 0;
  uint64_t openedInFrame_ = 0;  // the countdown runs from the frame after
  uint64_t closedInFrame_ = 0;
};

// The device's leaderboard drawn by the game; its close button hides it. Opened while the
// player is signed out, it offers the sign-in, which opens it again once signed in. Made once,
// hidden, with room for the most rows the board shows; each opening fills it again.
class LeaderboardScreen : public engine::Behaviour<LeaderboardScreen> {
 public:
  engine::Ref<engine::GameObject> closeButton;
  engine::Ref<engine::GameObject> signInButton;  // only while signed out
  void ClickToClose();
  void ClickToSignIn();
  // Up from its opening to the end of the frame it was closed in (see BreakCard::up).
  bool up() const;
  // Counts the openings (see BreakCard::openings).
  uint64_t openings() const { return openings_; }

 private:
  friend void OpenLeaderboardScreen(engine::Engine&, const TextTable&, const LeaderboardView&);
  friend void BuildLeaderboardScreen(engine::Engine& engine);
  struct Row {
    engine::Ref<engine::Image> line;
    engine::Ref<engine::Text> rank, score, difficulty, date;
  };
  engine::Ref<engine::Text> title_, empty_, signedOut_, rankLine_;
  engine::Ref<engine::GameObject> signIn_;  // kept while signInButton says none
  std::vector<Row> rows_;
  uint64_t openings_ = 0;
  uint64_t closedInFrame_ = 0;
};

// The level names the break card announces: per level, one text per language.
using LevelNames = std::vector<std::vector<std::string>>;

// Room each label of the kept screens has for its text, a few times the longest of them (a
// text in Chinese), so filling one again goes to the heap for none.
constexpr size_t kKeptTextRoom = 256;
// A label of a screen that is made once and filled at each opening, with room for any text.
engine::Text& KeptLabel(engine::Scene& scene, const char* name, engine::Transform& parent,
                        const ui::Place& place, float fontSize, glm::vec4 color,
                        engine::TextAlign align = engine::TextAlign::MiddleCenter);

// Make the screens, hidden, in the scene that survives loads, the break card last so that it
// is drawn over the board. Each is made once: an opening finds it, or makes it if it is not yet.
void BuildLeaderboardScreen(engine::Engine& engine);
void BuildBreakCard(engine::Engine& engine);
// The screens while they are up (see up()), else none.
BreakCard* ShownBreakCard(engine::Engine& engine);
LeaderboardScreen* ShownLeaderboardScreen(engine::Engine& engine);
// Whether a root of the scene that survives loads shows a screen: active, or one of these
// screens closed in this frame.
bool OverlayUp(const engine::GameObject& root);

// Opens the break card in the scene that survives loads, on top of everything else, counting
// down `seconds`. While one is up, another is not opened: its `closed` runs at once.
void OpenBreakCard(engine::Engine& engine, float seconds, const TextTable& texts,
                   const LevelNames& levels, BreakClosed closed);
// Opens the leaderboard screen the same way, unless it is up already.
void OpenLeaderboardScreen(engine::Engine& engine, const TextTable& texts,
                           const LeaderboardView& view);

}  // namespace tessaro
