#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class HttpClient;
class PlayerIdentity;

struct WorldEntry {
  int64_t rank = 0;
  std::string name;  // "" for a player who gave none
  int64_t score = 0;
  bool you = false;  // this install's run
};

// One board of the service: the best runs and this install's place on it.
struct WorldBoardPeriod {
  bool answered = false;  // the service sent the best runs
  std::vector<WorldEntry> top;
  std::optional<int64_t> rank;  // none while this install has no run on the board
};

struct WorldBoardView {
  enum class State { Asking, Ready, Unreachable };
  State state = State::Asking;
  int difficulty = 0;  // GameDifficulty: 1 easy, 2 medium, 3 hard
  WorldBoardPeriod today;
  WorldBoardPeriod allTime;
};

// Reads the world boards of one difficulty, today's (UTC day) and of all time, from the score
// service. Without an address it answers at once that the boards cannot be reached.
class WorldBoard {
 public:
  using Done = std::function<void(const WorldBoardView& view)>;

  WorldBoard(std::string address, std::shared_ptr<HttpClient> http,
             std::shared_ptr<PlayerIdentity> identity);

  bool configured() const { return !address_.empty() && http_ && identity_; }
  const std::string& address() const { return address_; }
  // Asks for the best `top` runs (at most 100) and this install's rank on both boards; `done`
  // runs once, on the main thread, when every answer is in: Ready when a list of best runs
  // came, else Unreachable.
  void Fetch(int difficulty, int top, Done done);

 private:
  std::string address_;
  std::shared_ptr<HttpClient> http_;
  std::shared_ptr<PlayerIdentity> identity_;
};

// The board's name in the service's addresses: "easy", "medium" or "hard" (None plays easy).
const char* BoardName(int difficulty);

}  // namespace tessaro
