#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/base/InlineFunction.h"
#include "engine/scene/Component.h"

namespace tessaro {

// Where the services hand their events and completions to the game. Whatever thread an SDK
// calls back on, the game sees the call on the main thread, inside a frame: the pump drains
// the queue once per frame. The lock guards only the hand-over; nothing runs under it.
class ServiceQueue {
 public:
  // Kept in the queue itself: the services answer at every segment's end, and a task holding
  // a completion and a handle would leave a std::function's small room for the heap.
  using Task = engine::InlineFunction<void(), 160>;

  ServiceQueue();

  // Runs `task` in the next drain. Safe from any thread.
  void Post(Task task);
  // Runs `task` in the first drain at or after `due`, in the engine's unscaled seconds: the
  // services keep their own time while the game is paused.
  void PostAt(double due, Task task);

  // Runs every task that is due at `now`, in the order they were posted. Tasks posted while
  // draining wait for the next drain, so a task that posts again never loops in one frame.
  void Drain(double now);
  size_t pending() const;
  // When the earliest waiting task falls due; none when nothing waits.
  std::optional<double> nextDue() const;
  // Called after every post, from the posting thread: how the frame loop learns that a task
  // came (the engine's Wake). Set before any service posts.
  void set_onPost(std::function<void()> onPost) { onPost_ = std::move(onPost); }

 private:
  struct Entry {
    double due;
    Task task;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::vector<Task> spare_;  // the list of due tasks, kept between drains
  std::function<void()> onPost_;
};

// Drains the service queue once per frame, paused or not, and tells the engine when the next
// task falls due, so a still screen wakes for it. It sits on an object that survives scene
// loads.
class ServiceQueuePump : public engine::Behaviour<ServiceQueuePump> {
 public:
  std::shared_ptr<ServiceQueue> queue;

 protected:
  void Update() override;
};

}  // namespace tessaro
