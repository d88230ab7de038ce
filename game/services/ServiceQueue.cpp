#include "game/services/ServiceQueue.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/Engine.h"

namespace tessaro {

namespace {
// Answers waiting at once before the lists grow: a few services, each with a call or two out.
constexpr size_t kTasksRoom = 32;
}  // namespace

ServiceQueue::ServiceQueue() {
  entries_.reserve(kTasksRoom);
  spare_.reserve(kTasksRoom);
}

void ServiceQueue::Post(Task task) {
  PostAt(0.0, std::move(task));
}

void ServiceQueue::PostAt(double due, Task task) {
  {
    const std::lock_guard lock(mutex_);
    entries_.push_back({due, std::move(task)});
  }
  if (onPost_) onPost_();
}

void ServiceQueue::Drain(double now) {
  std::vector<Task> due;
  {
    const std::lock_guard lock(mutex_);
    // Most frames nothing is due (a break waits for its time): nothing is moved or made.
    const auto isDue = [now](const Entry& e) { return e.due <= now; };
    if (std::none_of(entries_.begin(), entries_.end(), isDue)) return;
    due.swap(spare_);
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (isDue(entries_[i])) {
        due.push_back(std::move(entries_[i].task));
      } else {
        if (kept != i) entries_[kept] = std::move(entries_[i]);
        ++kept;
      }
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
  }
  for (Task& task : due) task();
  due.clear();
  const std::lock_guard lock(mutex_);
  if (spare_.capacity() < due.capacity()) spare_.swap(due);
}

size_t ServiceQueue::pending() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

std::optional<double> ServiceQueue::nextDue() const {
  const std::lock_guard lock(mutex_);
  std::optional<double> earliest;
  for (const Entry& e : entries_) {
    if (!earliest || e.due < *earliest) earliest = e.due;
  }
  return earliest;
}

void ServiceQueuePump::Update() {
  if (!queue) return;
  queue->Drain(engine().time().unscaledTime);
  if (const std::optional<double> due = queue->nextDue()) engine().DueAt(*due);
}

}  // namespace tessaro
