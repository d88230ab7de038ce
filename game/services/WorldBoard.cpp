/*
 * Fetches the world boards as four HTTP requests, a list of best runs and this install's rank for
 * each of two periods, and reports them as one view. The callbacks share a Gathering, fill their
 * own part of it and count down; the last to arrive settles the state, marks the player's own
 * entries and calls done. A failed or malformed answer leaves its part empty but still counts, so
 * one bad request does not hold back the rest.
 */
#include "game/services/WorldBoard.h"

#include <algorithm>

#include "engine/data/Json.h"
#include "game/services/HttpClient.h"
#include "game/services/PlayerIdentity.h"

namespace tessaro {

namespace {

constexpr size_t kMaxNameBytes = 64;

// The entries of an answer; malformed ones are skipped, a name that no valid name could be is
// shown as none.
std::vector<WorldEntry> Entries(const engine::Json& answer) {
  std::vector<WorldEntry> entries;
  if (!answer.is_object() || !answer.contains("entries") || !answer["entries"].is_array()) {
    return entries;
  }
  for (const engine::Json& item : answer["entries"]) {
    if (!item.is_object()) continue;
    const auto rank = item.find("rank");
    const auto score = item.find("score");
    if (rank == item.end() || !rank->is_number_integer() || score == item.end() ||
        !score->is_number_integer()) {
      continue;
    }
    WorldEntry entry{rank->get<int64_t>(), "", score->get<int64_t>(), false};
    if (const auto name = item.find("name"); name != item.end() && name->is_string()) {
      const std::string text = name->get<std::string>();
      // The size is tested before the name is validated. Either refusal blanks the name and keeps
      // the entry with its rank and score.
      if (text.size() <= kMaxNameBytes) entry.name = ValidDisplayName(text).value_or("");
    }
    if (const auto you = item.find("you"); you != item.end() && you->is_boolean()) {
      entry.you = you->get<bool>();
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The four answers of one fetch, gathered until the last is in.
struct Gathering {
  WorldBoardView view;
  int waiting = 4;
  WorldBoard::Done done;

  // Each callback must call this exactly once, on failure too, or done would not run. The count
  // has no lock, so the answers must come in on one thread.
  void Arrived() {
    if (--waiting > 0) return;
    const bool any = view.today.answered || view.allTime.answered;
    view.state = any ? WorldBoardView::State::Ready : WorldBoardView::State::Unreachable;
    // Ranks are matched here because a list and its rank can arrive in either order: with rank 7,
    // the listed entry of rank 7 becomes the player's even if the service did not flag it.
    for (WorldBoardPeriod* period : {&view.today, &view.allTime}) {
      for (WorldEntry& entry : period->top) {
        entry.you = entry.you || (period->rank && entry.rank == *period->rank);
      }
    }
    if (done) done(view);
  }
};

// A status other than 200 gives a null value, and a body that does not parse gives a discarded one
// instead of an exception. Neither is an object, so the callers' is_object test covers both.
engine::Json Parsed(const HttpResponse& answer) {
  if (answer.status != 200) return engine::Json();
  return engine::Json::parse(answer.body, nullptr, false);
}

}  // namespace

const char* BoardName(int difficulty) {
  switch (difficulty) {
    case 2:
      return "medium";
    case 3:
      return "hard";
    default:
      return "easy";
  }
}

WorldBoard::WorldBoard(std::string address, std::shared_ptr<HttpClient> http,
                       std::shared_ptr<PlayerIdentity> identity)
    : address_(std::move(address)), http_(std::move(http)), identity_(std::move(identity)) {}

void WorldBoard::Fetch(int difficulty, int top, Done done) {
  // Values out of range go to the nearest board, 0 to 1 and 7 to 3, and the view reports the board
  // really asked for.
  const int board = std::clamp(difficulty, 1, 3);
  if (!configured()) {
    WorldBoardView view;
    view.state = WorldBoardView::State::Unreachable;
    view.difficulty = board;
    // Here done runs before Fetch returns, so a caller must be ready for it by then.
    if (done) done(view);
    return;
  }
  // Shared by the four callbacks, it lives until the last one is released; they do not hold the
  // WorldBoard itself.
  auto gathering = std::make_shared<Gathering>();
  gathering->view.difficulty = board;
  gathering->done = std::move(done);
  // For difficulty 2 and top 10, the first request goes to address_ followed by
  // "/v1/boards/medium/today?top=10".
  const std::string base = address_ + "/v1/boards/" + BoardName(board) + "/";
  const std::string count = std::to_string(std::clamp(top, 1, 100));
  // The install id is 32 hex digits: nothing in it needs escaping in a query.
  const std::string around = "/around?installId=" + identity_->installId() + "&span=1";
  for (const bool today : {true, false}) {
    const std::string period = today ? "today" : "all";
    http_->Send({"GET", base + period + "?top=" + count, ""},
                [gathering, today](const HttpResponse& answer) {
                  WorldBoardPeriod& p = today ? gathering->view.today : gathering->view.allTime;
                  const engine::Json parsed = Parsed(answer);
                  if (parsed.is_object() && parsed.contains("entries")) {
                    // An empty list counts as answered too, so a board without runs is Ready, not
                    // Unreachable.
                    p.answered = true;
                    p.top = Entries(parsed);
                  }
                  gathering->Arrived();
                });
    http_->Send(
        {"GET", base + period + around, ""}, [gathering, today](const HttpResponse& answer) {
          WorldBoardPeriod& p = today ? gathering->view.today : gathering->view.allTime;
          const engine::Json parsed = Parsed(answer);
          // A missing rank leaves p.rank empty and has no effect on the view's state.
          if (parsed.is_object() && parsed.contains("rank") && parsed["rank"].is_number_integer()) {
            p.rank = parsed["rank"].get<int64_t>();
          }
          gathering->Arrived();
        });
  }
}

}  // namespace tessaro
