#include "engine/base/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/base/Log.h"

namespace engine {

namespace {
// Frame times are floats summed in a double, so three frames of 0.1 s fall a few
// nanoseconds short of a 0.3 s wait. Far below any frame time, this keeps such a wait
// from slipping by a whole frame.
constexpr double kWaitTolerance = 1e-5;
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = Routine::Wait::Seconds;
  p.wakeTime = p.scheduler->now() + seconds;
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = Routine::Wait::EndOfFrame;
  p.armedPass = p.scheduler->pass();
}

Scheduler::~Scheduler() {
  for (auto& e : entries_) e->handle.destroy();
}

void Scheduler::Start(Routine routine, const void* owner, LifeWatch ownerLife) {
  auto entry = std::make_unique<Entry>();
  entry->handle = routine.Release();
  entry->owner = owner;
  entry->ownerLife = std::move(ownerLife);
  entry->handle.promise().scheduler = this;
  Entry& e = *entry;
  entries_.push_back(std::move(entry));
  Resume(e);
  Sweep();
}

void Scheduler::StopOwner(const void* owner) {
  for (auto& e : entries_) {
    if (e->owner == owner) e->cancelled = true;
  }
  Sweep();
}

size_t Scheduler::count() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
    return !e->cancelled && e->ownerLife.alive();
  }));
}

bool Scheduler::waitsForAFrame() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const auto& e) {
    return !e->cancelled && e->ownerLife.alive() &&
           e->handle.promise().wait == Routine::Wait::EndOfFrame;
  });
}

std::optional<double> Scheduler::nextWakeTime() const {
  std::optional<double> earliest;
  for (const auto& e : entries_) {
    const auto& p = e->handle.promise();
    if (e->cancelled || !e->ownerLife.alive() || p.wait != Routine::Wait::Seconds) continue;
    if (!earliest || p.wakeTime < *earliest) earliest = p.wakeTime;
  }
  return earliest;
}

void Scheduler::Resume(Entry& e) {
  if (e.cancelled || !e.ownerLife.alive()) {
    e.cancelled = true;
    return;
  }
  auto& promise = e.handle.promise();
  promise.wait = Routine::Wait::None;
  e.running = true;
  ++depth_;
  e.handle.resume();
  --depth_;
  e.running = false;
  if (!e.handle.done()) return;
  e.cancelled = true;
  if (!promise.error || !log_) return;
  try {
    std::rethrow_exception(promise.error);
  } catch (const std::exception& error) {
    log_->Print("engine: a delayed routine ended with an error: ", error.what());
  } catch (...) {
    log_->Write("engine: a delayed routine ended with an unknown error");
  }
}

void Scheduler::ResumeElapsed() {
  ++depth_;
  std::vector<Entry*> due;
  due.swap(dueSpare_);
  for (auto& e : entries_) {
    const auto& p = e->handle.promise();
    if (!e->cancelled && p.wait == Routine::Wait::Seconds && now_ + kWaitTolerance >= p.wakeTime) {
      due.push_back(e.get());
    }
  }
  for (Entry* e : due) Resume(*e);
  KeepSpare(due);
  --depth_;
  Sweep();
}

void Scheduler::ResumeEndOfFrame() {
  const uint64_t pass = pass_++;
  ++depth_;
  std::vector<Entry*> due;
  due.swap(dueSpare_);
  for (auto& e : entries_) {
    const auto& p = e->handle.promise();
    if (!e->cancelled && p.wait == Routine::Wait::EndOfFrame && p.armedPass <= pass) {
      due.push_back(e.get());
    }
  }
  for (Entry* e : due) Resume(*e);
  KeepSpare(due);
  --depth_;
  Sweep();
}

void Scheduler::KeepSpare(std::vector<Entry*>& due) {
  due.clear();
  if (dueSpare_.capacity() < due.capacity()) dueSpare_.swap(due);
}

void Scheduler::Sweep() {
  if (depth_ > 0) return;
  auto dead = [](const std::unique_ptr<Entry>& e) {
    if (!(e->cancelled || !e->ownerLife.alive()) || e->running) return false;
    e->handle.destroy();
    return true;
  };
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), dead), entries_.end());
}

}  // namespace engine
