#pragma once

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/base/InlineFunction.h"

namespace tessaro {

struct ContinueData;

// One signal, any number of listeners, called in the order they connected. A listener is kept
// inside the signal's list, never on the heap of its own (a handle and a member pointer leave
// std::function's small buffer), and the list keeps its room when it is emptied: a scene built
// again connects the same listeners without going to the heap. Listeners are bindings made at
// run time to particular objects, so a copy of a signal (a controller reset from its fresh
// state) starts without any, as a copied button does.
template <class... Args>
class Signal {
 public:
  using Listener = engine::InlineFunction<void(Args...), 32>;

  Signal() = default;
  Signal(const Signal&) {}
  Signal& operator=(const Signal&) {
    listeners_.clear();
    return *this;
  }

  void Connect(Listener listener) {
    if (listener) listeners_.push_back(std::move(listener));
  }
  void operator()(Args... args) const {
    for (Listener& listener : listeners_) listener(args...);
  }

 private:
  mutable std::vector<Listener> listeners_;
};

// One answer the scene connects, kept inside the object like a signal's listener and, like
// one, a binding that a copy does not carry over.
template <class Signature>
class Answer;

template <class R, class... Args>
class Answer<R(Args...)> {
 public:
  Answer() = default;
  Answer(const Answer&) {}
  Answer& operator=(const Answer&) {
    answer_ = nullptr;
    return *this;
  }
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, Answer>) Answer& operator=(F&& f) {
    answer_ = Function(std::forward<F>(f));
    return *this;
  }

  explicit operator bool() const { return static_cast<bool>(answer_); }
  R operator()(Args... args) const { return answer_(std::forward<Args>(args)...); }

 private:
  using Function = engine::InlineFunction<R(Args...), 32>;
  mutable Function answer_;
};

enum class PickupKind { Diamond, Coin };

// The pickup schedule of the segment as the spawner reads it when it places a block.
struct PickupSchedule {
  int blocksCounter = 0;
  std::vector<int>* DiamondBlockList = nullptr;
  std::vector<int>* CoinBlockList = nullptr;
};

// What the character and the spawner tell the game above them, and the few answers they need
// back from it. The run's counters and the screens live higher up; the scene connects them
// here, so that the course and the character never know who listens.
struct PlayEvents {
  // The character first runs: a run's score starts from nothing.
  Signal<> characterStarted;
  // The character came down on a block other than the one it jumped from. `points` is what
  // the landing earns (its label still flies); `pickupInFlight` when the jump touched the
  // block's pickup, which then runs the goal test itself when it arrives.
  Signal<int /*points*/, bool /*pickupInFlight*/> landedOnNewBlock;
  // The character came down on the block it jumped from: nothing is earned.
  Signal<> landedOnSameBlock;
  // The jump missed every block; the character falls.
  Signal<> fell;
  // Half a second after the fall, just before the game-over panel: a break may be shown.
  Signal<> breakWanted;
  // Half a second after the fall: the game-over panel is up and the saved run is cleared.
  Signal<> gameOver;
  // A touched pickup reached its counter; `amount` is its worth on the chosen difficulty and
  // `pendingPoints` the points of a landing whose label has not yet arrived.
  Signal<PickupKind, int /*amount*/, int /*pendingPoints*/> pickedUp;
  // A landing's floating label reached the score.
  Signal<int /*points*/> scoreArrived;

  // Where a landing's floating label flies: the score read-out.
  Answer<glm::vec3()> scoreTarget;
  // The segment's pickup schedule, which the spawner consumes as it places blocks.
  Answer<PickupSchedule()> pickupSchedule;
  // Writes the run's counters and pickup schedule into a snapshot being saved.
  Answer<void(ContinueData&)> recordRun;
};

}  // namespace tessaro
