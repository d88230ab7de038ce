#pragma once

#include <cstdint>

#include "app/BotWait.h"
#include "engine/base/Ref.h"

namespace engine {
class Engine;
class GameObject;
class ScriptedPointer;
}  // namespace engine

namespace tessaro {
class TutorialPlayer;
}

namespace tessaro::app {

struct TutorialStats {
  enum class Outcome { NotShown, Playing, Completed, Skipped };
  Outcome outcome = Outcome::NotShown;
  uint64_t landings = 0;
  uint64_t earlyReleases = 0;
};

// How the bot goes through the tutorial, like a first-time player: it lets go too early once,
// reads what that taught, then holds each jump until the tutorial says the charge is full,
// and presses Continue at the end. With `skip` it presses Skip instead, after a look.
class TutorialAutoplay {
 public:
  TutorialAutoplay(engine::Engine& engine, engine::ScriptedPointer& pointer, bool skip)
      : engine_(engine), pointer_(pointer), skip_(skip) {}

  // Once per frame; false while no tutorial is on screen (the game's bot plays then).
  bool Step();
  const TutorialStats& stats() const { return stats_; }

 private:
  enum class Phase { Looking, Holding, Released, InFlight, Done };
  void Look(TutorialPlayer& player);
  void Hold(TutorialPlayer& player);
  void Watch(TutorialPlayer& player);
  void Finish(TutorialPlayer& player);
  bool NextBlockSettled(TutorialPlayer& player);
  bool Tap(engine::GameObject* control);

  engine::Engine& engine_;
  engine::ScriptedPointer& pointer_;
  bool skip_;
  TutorialStats stats_;
  engine::Ref<TutorialPlayer> player_;
  Phase phase_ = Phase::Looking;
  BotWait look_;              // before each press, and before a tap
  float heldSeconds_ = 0.0f;  // of the current press
  bool earlyDone_ = false;    // the one early release has been made
  bool early_ = false;        // the current press is let go early on purpose
  engine::Ref<engine::GameObject> blockBeforeJump_;
  float lastNextBlockZ_ = 0.0f;
  float lastNextBlockX_ = 0.0f;
};

}  // namespace tessaro::app
