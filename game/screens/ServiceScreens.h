#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/data/Texts.h"
#include "game/services/LocalAds.h"
#include "game/services/LocalGameServices.h"

namespace engine {
class Engine;
class Text;
}  // namespace engine

namespace tessaro {

// The break that the local ad stand-ins show: a card over the whole screen that counts down a
// few seconds and then offers its close button. While it is up game time stands still (as a
// phone's full-screen ad stops the game), the game is silent and the card takes every touch;
// closing it gives all three back.
class BreakCard : public engine::Behaviour<BreakCard> {
 public:
  float seconds = 0.0f;         // of the countdown
  std::string countdownFormat;  // "{0}" stands for the seconds left
  engine::Ref<engine::Text> countdown;
  engine::Ref<engine::GameObject> closeButton;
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
};

// The device's leaderboard drawn by the game; its close button removes it. Opened while the
// player is signed out, it offers the sign-in, which opens it again once signed in.
class LeaderboardScreen : public engine::Behaviour<LeaderboardScreen> {
 public:
  engine::Ref<engine::GameObject> closeButton;
  engine::Ref<engine::GameObject> signInButton;  // only while signed out
  void ClickToClose();
  void ClickToSignIn();
};

// The level names the break card announces: per level, one text per language.
using LevelNames = std::vector<std::vector<std::string>>;

// Opens the break card in the scene that survives loads, on top of everything else, counting
// down `seconds`. While one is up, another is not opened: its `closed` runs at once.
void OpenBreakCard(engine::Engine& engine, float seconds, const TextTable& texts,
                   const LevelNames& levels, BreakClosed closed);
// Opens the leaderboard screen the same way, unless it is up already.
void OpenLeaderboardScreen(engine::Engine& engine, const TextTable& texts,
                           const LeaderboardView& view);

}  // namespace tessaro
