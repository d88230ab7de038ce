#include "engine/base/Routine.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <new>
#include <utility>

#include "engine/base/Log.h"

namespace engine {

namespace {
// Frame times are floats summed in a double, so three frames of 0.1 s fall a few
// nanoseconds short of a 0.3 s wait. Far below any frame time, this keeps such a wait
// from slipping by a whole frame.
constexpr double kWaitTolerance = 1e-5;

// Routine frames by size, in steps of kFrameStep bytes; a larger one goes to the heap as
// it is. A freed frame holds the link to the next free one of its size.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameSizes = 32;
// Made when a thread's first scheduler is: as many frames of each of the smaller sizes as a
// screen starts at once, so that a screen's first routines take frames already made.
constexpr std::size_t kPreparedSizes = 16;
constexpr int kPreparedFrames = 8;
// Routines alive at once, and ended ones kept for reuse, before a list grows.
constexpr std::size_t kEntriesRoom = 64;
// Entries made with the scheduler, for the routines a screen starts at once.
constexpr std::size_t kPreparedEntries = 16;

struct FreeFrame {
  FreeFrame* next;
};

// Set when this thread's pool is gone (at thread exit): a frame freed later goes to the heap.
thread_local bool tFramePoolGone = false;

class FramePool {
 public:
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;
  FramePool() = default;
  ~FramePool() {
    tFramePoolGone = true;
    for (FreeFrame*& head : free_) {
      while (head) std::free(std::exchange(head, head->next));
    }
  }
  static FramePool& OfThisThread() {
    thread_local FramePool pool;
    return pool;
  }
  static std::size_t SizeClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep; }

  void* Take(std::size_t size) {
    const std::size_t sizeClass = SizeClass(size);
    if (sizeClass < kFrameSizes && free_[sizeClass]) {
      return std::exchange(free_[sizeClass], free_[sizeClass]->next);
    }
    const std::size_t bytes = sizeClass < kFrameSizes ? sizeClass * kFrameStep : size;
    if (void* frame = std::malloc(bytes)) return frame;
    throw std::bad_alloc();
  }
  void Give(void* frame, std::size_t size) {
    const std::size_t sizeClass = SizeClass(size);
    if (sizeClass >= kFrameSizes) {
      std::free(frame);
      return;
    }
    free_[sizeClass] = ::new (frame) FreeFrame{free_[sizeClass]};
  }
  void Prepare() {
    if (prepared_) return;
    prepared_ = true;
    for (std::size_t sizeClass = 1; sizeClass <= kPreparedSizes; ++sizeClass) {
      for (int i = 0; i < kPreparedFrames; ++i)
        Give(Take(sizeClass * kFrameStep), sizeClass * kFrameStep);
    }
  }

 private:
  std::array<FreeFrame*, kFrameSizes> free_{};
  bool prepared_ = false;
};

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  if (tFramePoolGone) {
    if (void* frame = std::malloc(size)) return frame;
    throw std::bad_alloc();
  }
  return FramePool::OfThisThread().Take(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (tFramePoolGone) {
    std::free(frame);
    return;
  }
  FramePool::OfThisThread().Give(frame, size);
}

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

Scheduler::Scheduler(Log* log) : log_(log) {
  if (!tFramePoolGone) FramePool::OfThisThread().Prepare();
  entries_.reserve(kEntriesRoom);
  spareEntries_.reserve(kEntriesRoom);
  dueSpare_.reserve(kEntriesRoom);
  while (spareEntries_.size() < kPreparedEntries)
    spareEntries_.push_back(std::make_unique<Entry>());
}

Scheduler::~Scheduler() {
  for (auto& e : entries_) e->handle.destroy();
}

void Scheduler::Start(Routine routine, const void* owner, LifeWatch ownerLife) {
  std::unique_ptr<Entry> entry;
  if (spareEntries_.empty()) {
    entry = std::make_unique<Entry>();
  } else {
    entry = std::move(spareEntries_.back());
    spareEntries_.pop_back();
    *entry = Entry{};
  }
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
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    std::unique_ptr<Entry>& e = entries_[i];
    if ((e->cancelled || !e->ownerLife.alive()) && !e->running) {
      e->handle.destroy();
      e->ownerLife.reset();
      spareEntries_.push_back(std::move(e));
      continue;
    }
    if (kept != i) entries_[kept] = std::move(e);
    ++kept;
  }
  entries_.resize(kept);
}

}  // namespace engine
