#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/GameObject.h"

namespace engine {
class Engine;
}

namespace tessaro {

class GameServices;

// Connects the game to its one leaderboard on the game-services platform: starts the platform,
// signs the player in when asked, opens the leaderboard screen and reports run scores. Every
// outcome goes to the debug log only. One instance lives for the whole process.
class LeaderBoardManager : public engine::Behaviour<LeaderBoardManager> {
 public:
  static inline engine::Ref<LeaderBoardManager> Instance;

  std::string leaderboardIdIos;  // for the other phone platform; read by nothing here
  // The game's leaderboard on the platform, from the settings; taken over at first run.
  std::string leaderboardSetting;
  std::shared_ptr<GameServices> gameServices;  // set by the scene that holds the manager

  // Signs the local player in and, once that succeeds, opens the leaderboard screen.
  void LogIn();
  void OnShowLeaderBoard();
  // Reports `_score` while the player is signed in; a score reached signed out is dropped.
  void OnAddScoreToLeaderBorad(int _score);

  // The leaderboard button's choice: the screen when signed in, else sign-in first.
  bool signedIn() const;
  // Reports sent to the platform in this process, for the autoplay summary.
  uint64_t reportsSent() const { return reportsSent_; }

  // For callers that must not fail when no manager is up: reports through the instance, or
  // logs once and skips.
  static void ReportScoreIfPresent(engine::Engine& engine, int score);
  // The leaderboard button: the screen for a signed-in player, else sign-in first (which opens
  // the screen once it succeeds). Without a manager it logs once and does nothing.
  static void OpenFromButton(engine::Engine& engine);

 protected:
  void Awake() override;
  void Start() override;

 private:
  std::string leaderboardID;
  bool duplicate_ = false;
  uint64_t reportsSent_ = 0;
};

}  // namespace tessaro
