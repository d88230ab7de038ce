#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/InlineFunction.h"

namespace tessaro {

// The game-services platform (sign-in of the local player, leaderboards), as the leaderboard
// manager and the leaderboard button use it. Completions run on the main thread, later than the
// call that asked for them, never inside it.
class GameServices {
 public:
  // Kept in the call itself: a report goes out at the end of every segment.
  using Completion = engine::InlineFunction<void(bool success), 48>;

  virtual ~GameServices() = default;

  virtual void SetDebugLogging(bool on) = 0;
  // Makes this platform the provider of the local player and of leaderboards.
  virtual void Activate() = 0;
  virtual bool IsAuthenticated() const = 0;
  // Signs the local player in; a second call before the first has reported is passed on too.
  virtual void Authenticate(Completion done) = 0;
  virtual void ReportScore(int64_t score, const std::string& leaderboardId, Completion done) = 0;
  virtual void ShowLeaderboardUI() = 0;
};

}  // namespace tessaro
