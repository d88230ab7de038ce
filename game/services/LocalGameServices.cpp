/*
 * Answers the game-services calls on the device itself. Sign-ins and score reports both go through
 * Later, which puts them on the queue as delayed tasks, and a report that lands runs Store, which
 * writes to the score book. Success is judged when the task runs, not when the call is made: a
 * sign-in needs Activate to have run by then, and a report needs an earlier successful sign-in.
 * The row Store remembers for the run is the one the leaderboard view highlights.
 */
#include "game/services/LocalGameServices.h"

#include <chrono>

#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "game/core/ConstantVariable.h"
#include "game/services/ServiceQueue.h"

namespace tessaro {

LocalGameServices::LocalGameServices(engine::Engine& engine, std::shared_ptr<ServiceQueue> queue,
                                     std::shared_ptr<ScoreBook> book,
                                     LocalGameServicesSettings settings,
                                     OpenLeaderboard openLeaderboard)
    : engine_(engine),
      queue_(std::move(queue)),
      book_(std::move(book)),
      settings_(settings),
      openLeaderboard_(std::move(openLeaderboard)) {
  // The board never has more rows: each opening fills them in this room.
  shown_.rows.reserve(LeaderboardView::kMostRows);
}

void LocalGameServices::Later(float delay, engine::InlineFunction<void(), 96> task) {
  // The tasks capture `this`, and the shared queue may outlive this object. `alive_` is released
  // with the object, so a task that comes due afterwards is dropped and its completion is not
  // called.
  std::weak_ptr<int> alive = alive_;
  queue_->PostAt(engine_.time().unscaledTime + delay, [alive, task = std::move(task)]() mutable {
    if (!alive.expired()) task();
  });
}

void LocalGameServices::Activate() {
  active_ = true;
  if (debugLogging_) engine_.log().Write("Game services (local): active for the local player");
}

void LocalGameServices::Authenticate(Completion done) {
  Later(settings_.signInDelay, [this, done = std::move(done)]() mutable {
    // A refused sign-in leaves `signedIn_` as it was, so an earlier success still stands.
    const bool success = active_ && !signInFails_;
    if (success) signedIn_ = true;
    if (debugLogging_) {
      engine_.log().Write(success ? "Game services (local): the local player is signed in"
                                  : "Game services (local): sign-in refused");
    }
    if (done) done(success);
  });
}

void LocalGameServices::ReportScore(int64_t score, const std::string& /*leaderboardId*/,
                                    Completion done) {
  // The difficulty of the run as it is now, not as it may be when the report lands.
  const int difficulty = static_cast<int>(ConstantVariable::gameDifficulty());
  Later(settings_.reportDelay, [this, score, difficulty, done = std::move(done)]() mutable {
    Store(score, difficulty, std::move(done));
  });
}

void LocalGameServices::Store(int64_t score, int difficulty, Completion done) {
  bool success = signedIn_;
  if (success) {
    const auto roots = engine_.activeScene().rootObjects();
    engine::GameObject* scene = roots.empty() ? nullptr : roots.front();
    // `runScene_` is tested by itself first: once its object is gone it would also equal the null
    // `scene` of a scene without roots, and a new run would raise the old row.
    if (runRow_ && runScene_ && runScene_ == scene) {
      // A lower score changes no row but still succeeds: reports of 300, 500 and 400 leave one row
      // at 500.
      success = book_->Raise(*runRow_, score);
    } else {
      const auto now = engine_.device().clock().Now();
      const int64_t seconds =
          std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
      // If the write fails, `runRow_` is empty, so the next report tries to add a row again.
      runRow_ = book_->Add(score, difficulty, seconds);
      runScene_ = scene;
      success = runRow_.has_value();
    }
  }
  if (done) done(success);
}

LeaderboardView LocalGameServices::View() const {
  LeaderboardView view;
  ViewInto(view);
  return view;
}

void LocalGameServices::ViewInto(LeaderboardView& view) const {
  book_->BestInto(static_cast<int>(LeaderboardView::kMostRows), view.rows);
  view.total = book_->Count();
  view.highlight = runRow_ ? runRow_ : book_->Latest();
  // The rank counts the whole book, so a run in 14th place gets rank 14 although `rows` stops at
  // ten.
  view.rank = view.highlight ? book_->RankOf(*view.highlight) : 0;
  view.signedIn = signedIn_;
}

void LocalGameServices::ShowLeaderboardUI() {
  if (!openLeaderboard_) return;
  ViewInto(shown_);
  openLeaderboard_(shown_);
}

}  // namespace tessaro
