#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/services/GameServices.h"
#include "game/services/ScoreBook.h"

namespace engine {
class Engine;
}

namespace tessaro {

class ServiceQueue;

// What the leaderboard screen shows: this device's best runs and where the player stands.
struct LeaderboardView {
  static constexpr size_t kMostRows = 10;
  std::vector<ScoreRow> rows;        // best first, at most kMostRows
  std::optional<int64_t> highlight;  // the current run, else the last one played
  int rank = 0;                      // of the highlighted run; 0 when there is none
  int total = 0;                     // runs on the board
  bool signedIn = true;              // scores are posted only while the player is signed in
};

using OpenLeaderboard = std::function<void(const LeaderboardView& view)>;

struct LocalGameServicesSettings {
  float signInDelay = 0.0f;  // unscaled engine seconds before a sign-in reports
  float reportDelay = 0.0f;  // the same for a score report
};

// The game-services platform on the desktop: the local player signs in (unless told to fail),
// scores go to the device's own score book, and the leaderboard screen is drawn by the game.
// One run is one stay in a scene: the reports of a run raise its row, and a reload of the
// scene (restart, exit) begins a new row.
class LocalGameServices final : public GameServices {
 public:
  LocalGameServices(engine::Engine& engine, std::shared_ptr<ServiceQueue> queue,
                    std::shared_ptr<ScoreBook> book, LocalGameServicesSettings settings,
                    OpenLeaderboard openLeaderboard);

  void SetDebugLogging(bool on) override { debugLogging_ = on; }
  void Activate() override;
  bool IsAuthenticated() const override { return signedIn_; }
  void Authenticate(Completion done) override;
  void ReportScore(int64_t score, const std::string& leaderboardId, Completion done) override;
  void ShowLeaderboardUI() override;

  // Makes every later sign-in fail (a player who turns the platform down).
  void set_signInFails(bool fails) { signInFails_ = fails; }
  bool debugLogging() const { return debugLogging_; }
  bool active() const { return active_; }
  LeaderboardView View() const;
  // The same over `view`, in the room it has.
  void ViewInto(LeaderboardView& view) const;

 private:
  void Store(int64_t score, int difficulty, Completion done);
  void Later(float delay, engine::InlineFunction<void(), 96> task);

  engine::Engine& engine_;
  std::shared_ptr<ServiceQueue> queue_;
  std::shared_ptr<ScoreBook> book_;
  LocalGameServicesSettings settings_;
  OpenLeaderboard openLeaderboard_;
  LeaderboardView shown_;  // what the board shows, kept with room for its rows
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool debugLogging_ = false;
  bool active_ = false;
  bool signedIn_ = false;
  bool signInFails_ = false;
  // The run being recorded: its row, and an object of the scene it is played in, which reads
  // as none once that scene is gone.
  std::optional<int64_t> runRow_;
  engine::Ref<engine::GameObject> runScene_;
};

}  // namespace tessaro
