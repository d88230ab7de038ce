#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Log;
class Scheduler;

// A delayed routine: a coroutine returning Routine, started with Component::StartCoroutine.
//   Routine waitForGO() { co_await WaitForSeconds{0.5f}; ... }
class Routine {
 public:
  enum class Wait { None, Seconds, EndOfFrame };

  struct promise_type {
    Scheduler* scheduler = nullptr;
    Wait wait = Wait::None;
    double wakeTime = 0.0;   // for Seconds: the frame time from which it may resume
    uint64_t armedPass = 0;  // for EndOfFrame: the end-of-frame pass it was armed in
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // Nothing may throw through the frame loop: the scheduler logs the error and ends the routine.
    void unhandled_exception() { error = std::current_exception(); }
    // Frames come from a list of freed ones of their size, kept per thread: routines start at
    // every landing and on every screen, and each would otherwise go to the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Resumes at step 5 of the first frame whose time (Engine::time().time) has reached the time
// of the await plus `seconds`. A wait shorter than a frame resumes in the next frame; a zero
// wait awaited before step 5 resumes in the same frame.
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Resumes at step 9 of the frame of the await (the next frame when awaited during step 9),
// after destroyed objects have been removed.
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Owns every running routine frame. A routine is tied to its owner's liveness; a dead owner,
// or StopOwner (destruction, deactivation), ends it. A frame is destroyed only when no routine
// is running, so a routine may stop itself or its owner's other routines.
class Scheduler {
 public:
  explicit Scheduler(Log* log = nullptr);
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  // Runs `routine` at once up to its first wait.
  void Start(Routine routine, const void* owner, LifeWatch ownerLife);
  void StopOwner(const void* owner);

  // The time of the current frame (seconds); waits are measured against it.
  void set_now(double now) { now_ = now; }
  double now() const { return now_; }

  // Frame step 5: resumes routines whose WaitForSeconds has been reached at now().
  void ResumeElapsed();
  // Frame step 9: resumes routines that waited for the end of this frame.
  void ResumeEndOfFrame();

  uint64_t pass() const { return pass_; }
  // Routines not yet finished or stopped.
  size_t count() const;
  // Whether a live routine resumes at the end of the coming frame, whatever the time.
  bool waitsForAFrame() const;
  // The earliest time a live routine waiting for seconds resumes from; none if none waits.
  std::optional<double> nextWakeTime() const;

 private:
  struct Entry {
    Routine::Handle handle;
    const void* owner;
    LifeWatch ownerLife;
    bool running = false;
    bool cancelled = false;
  };
  void Resume(Entry& e);
  void Sweep();
  // Keeps the larger of `due` and the kept list for the next pass.
  void KeepSpare(std::vector<Entry*>& due);

  Log* log_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::unique_ptr<Entry>> spareEntries_;  // ended, kept for the next start
  double now_ = 0.0;
  int depth_ = 0;  // routines on the call stack right now
  // The list of routines due in a pass, kept between passes (a pass run from inside a routine
  // makes its own).
  std::vector<Entry*> dueSpare_;
  uint64_t pass_ = 1;
};

}  // namespace engine
