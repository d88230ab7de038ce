/*
 * Runs coroutines in slices: a wait writes its condition into the promise, and the scheduler
 * resumes the frame once a pass finds that condition met. Start runs a routine at once up to its
 * first wait; ResumeElapsed and ResumeEndOfFrame carry it on. Ending a routine only marks its
 * entry, and Sweep frees the frame once no routine is on the stack.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace engine {

void Routine::promise_type::unhandled_exception() {
  // Nothing may throw through the frame loop: a failing routine is a programming error.
  std::fputs("engine: an exception escaped a delayed routine\n", stderr);
  std::terminate();
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = Routine::Wait::Seconds;
  // Counted from the scheduler's time, not a clock: at now 10.0, a wait of 0.5 resumes in the
  // first ResumeElapsed given 10.5 or more.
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

void Scheduler::Start(Routine routine, const void* owner, std::shared_ptr<Liveness> ownerLife) {
  auto entry = std::make_unique<Entry>();
  entry->handle = routine.Release();
  entry->owner = owner;
  entry->ownerLife = std::move(ownerLife);
  // Must precede the first resume, since both waits read the scheduler from the promise.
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

void Scheduler::Resume(Entry& e) {
  if (e.cancelled || !e.ownerLife->alive) {
    e.cancelled = true;
    return;
  }
  e.handle.promise().wait = Routine::Wait::None;
  e.running = true;
  ++depth_;
  e.handle.resume();
  --depth_;
  e.running = false;
  if (e.handle.done()) e.cancelled = true;
}

void Scheduler::ResumeElapsed(double now) {
  now_ = now;
  ++depth_;
  // Collected first because a resumed routine may start others and grow entries_; the raised
  // depth_ keeps these pointers valid.
  std::vector<Entry*> due;
  for (auto& e : entries_) {
    const auto& p = e->handle.promise();
    if (!e->cancelled && p.wait == Routine::Wait::Seconds && now >= p.wakeTime) {
      due.push_back(e.get());
    }
  }
  for (Entry* e : due) Resume(*e);
  --depth_;
  Sweep();
}

void Scheduler::ResumeEndOfFrame() {
  // Advanced before resuming, so a routine that waits again during pass 1 is armed for pass 2.
  const uint64_t pass = pass_++;
  ++depth_;
  std::vector<Entry*> due;
  for (auto& e : entries_) {
    const auto& p = e->handle.promise();
    if (!e->cancelled && p.wait == Routine::Wait::EndOfFrame && p.armedPass <= pass) {
      due.push_back(e.get());
    }
  }
  for (Entry* e : due) Resume(*e);
  --depth_;
  Sweep();
}

void Scheduler::Sweep() {
  if (depth_ > 0) return;
  // A cancelled frame is destroyed only when it is not on the stack (a routine may stop
  // its own owner's routines while it runs).
  auto dead = [](const std::unique_ptr<Entry>& e) {
    if (!(e->cancelled || !e->ownerLife->alive) || e->running) return false;
    e->handle.destroy();
    return true;
  };
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), dead), entries_.end());
}

}  // namespace engine
