/*
 * Passes run scores and leaderboard requests to the game-services platform and logs how they end.
 * Start relies on Awake having run first: an object Awake marked as a duplicate leaves the
 * platform alone. The static entry points go through Instance, and signing in leads on to the
 * leaderboard screen.
 */
#include "game/services/LeaderBoardManager.h"

#include "engine/core/Engine.h"
#include "game/services/GameServices.h"
#include "game/services/SingleInstance.h"

namespace tessaro {

void LeaderBoardManager::Awake() {
  duplicate_ = !ClaimInstance(Instance, *this);
}

void LeaderBoardManager::Start() {
  if (duplicate_) return;
  // Reports use this copy, so a change to leaderboardSetting after Start does not reach them.
  leaderboardID = leaderboardSetting;
  if (!gameServices) return;
  gameServices->SetDebugLogging(true);
  gameServices->Activate();
}

void LeaderBoardManager::LogIn() {
  if (!gameServices) return;
  // The completion runs later than this call, when the manager may be gone, so it holds a Ref and
  // tests it rather than capturing this.
  const engine::Ref<LeaderBoardManager> self(this);
  gameServices->Authenticate([self](bool success) {
    LeaderBoardManager* board = self.get();
    if (!board) return;
    if (success) {
      board->engine().log().Write("Login Sucess");
      board->OnShowLeaderBoard();
    } else {
      board->engine().log().Write("Login failed");
    }
  });
}

void LeaderBoardManager::OnShowLeaderBoard() {
  if (gameServices) gameServices->ShowLeaderboardUI();
}

bool LeaderBoardManager::signedIn() const {
  return gameServices && gameServices->IsAuthenticated();
}

void LeaderBoardManager::OnAddScoreToLeaderBorad(int _score) {
  if (!signedIn()) return;
  // Counted before the outcome is known, so a report that fails still counts.
  ++reportsSent_;
  const engine::Ref<LeaderBoardManager> self(this);
  gameServices->ReportScore(static_cast<int64_t>(_score), leaderboardID, [self](bool success) {
    LeaderBoardManager* board = self.get();
    if (!board) return;
    board->engine().log().Write(success ? "Update Score Success" : "Update Score Fail");
  });
}

void LeaderBoardManager::ReportScoreIfPresent(engine::Engine& engine, int score) {
  if (LeaderBoardManager* board = Instance.get()) {
    board->OnAddScoreToLeaderBorad(score);
    return;
  }
  // Separate from the flag in OpenFromButton, so each message can appear once.
  static bool told = false;
  if (!told)
    engine.log().Write("LeaderBoardManager: no instance is up, so scores are not reported");
  told = true;
}

void LeaderBoardManager::OpenFromButton(engine::Engine& engine) {
  if (LeaderBoardManager* board = Instance.get()) {
    if (board->signedIn()) {
      board->OnShowLeaderBoard();
    } else {
      board->LogIn();
    }
    return;
  }
  static bool told = false;
  if (!told)
    engine.log().Write("LeaderBoardManager: no instance is up, so there is no leaderboard");
  told = true;
}

}  // namespace tessaro
