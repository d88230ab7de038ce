#include "game/services/ServiceQueue.h"

#include "engine/core/Engine.h"

namespace tessaro {

void ServiceQueue::Post(Task task) {
  PostAt(0.0, std::move(task));
}

void ServiceQueue::PostAt(double due, Task task) {
  const std::lock_guard lock(mutex_);
  entries_.push_back({due, std::move(task)});
}

void ServiceQueue::Drain(double now) {
  std::vector<Task> due;
  {
    const std::lock_guard lock(mutex_);
    std::vector<Entry> later;
    for (Entry& e : entries_) {
      if (e.due <= now) {
        due.push_back(std::move(e.task));
      } else {
        later.push_back(std::move(e));
      }
    }
    entries_ = std::move(later);
  }
  for (Task& task : due) task();
}

size_t ServiceQueue::pending() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

void ServiceQueuePump::Update() {
  if (queue) queue->Drain(engine().time().unscaledTime);
}

}  // namespace tessaro
