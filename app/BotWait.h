#pragma once

#include <optional>

#include "engine/core/Engine.h"

namespace tessaro::app {

// A bot's wait, kept on the engine's unscaled clock as a player keeps time: a look at a screen
// before answering it, a pause before a press, a moment after a tap. While a wait runs it
// tells the engine when it ends, so a window asleep on a still screen wakes for it instead of
// being kept awake for the bot.
class BotWait {
 public:
  // Begins a wait of `seconds` from the start of this frame.
  void Begin(const engine::Engine& engine, double seconds) {
    until_ = engine.time().unscaledTime + seconds;
  }
  void Reset() { until_.reset(); }
  bool begun() const { return until_.has_value(); }
  // Whether a begun wait has run out by the end of this frame; a wait never begun has.
  bool Over(const engine::Engine& engine) const {
    const engine::Time& time = engine.time();
    return !until_ || time.unscaledTime + time.unscaledDeltaTime >= *until_ - 1e-9;
  }
  // Whether the wait still runs; while it does, the engine hears when it ends.
  bool Pending(engine::Engine& engine) const {
    if (Over(engine)) return false;
    engine.DueAt(*until_);
    return true;
  }

 private:
  std::optional<double> until_;
};

}  // namespace tessaro::app
