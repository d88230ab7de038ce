#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Scheduler;

// A delayed routine: a coroutine returning Routine, started with Component::StartCoroutine.
//   Routine waitForGO() { co_await WaitForSeconds{0.5f}; ... }
class Routine {
 public:
  enum class Wait { None, Seconds, EndOfFrame };

  struct promise_type {
    Scheduler* scheduler = nullptr;
    Wait wait = Wait::None;
    double wakeTime = 0.0;     // for Seconds: the total time from which it may resume
    uint64_t armedPass = 0;    // for EndOfFrame: the end-of-frame pass it was armed in

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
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

struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Owns every running routine frame. A routine is tied to its owner's liveness and to a
// predicate of whether the owner may still run; a dead or deactivated owner ends it.
class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  void Start(Routine routine, const void* owner, std::shared_ptr<Liveness> ownerLife);
  void StopOwner(const void* owner);

  // Frame step 5: resumes routines whose WaitForSeconds has elapsed at `now`.
  void ResumeElapsed(double now);
  // Frame step 9: resumes routines that waited for the end of this frame.
  void ResumeEndOfFrame();

  // Frame start: the total time against which WaitForSeconds is measured this frame.
  void BeginFrame(double now) { now_ = now; }
  double now() const { return now_; }
  uint64_t pass() const { return pass_; }
  size_t count() const { return entries_.size(); }

 private:
  struct Entry {
    Routine::Handle handle;
    const void* owner;
    std::shared_ptr<Liveness> ownerLife;
    bool running = false;
    bool cancelled = false;
  };
  void Resume(Entry& e);
  void Sweep();

  std::vector<std::unique_ptr<Entry>> entries_;
  double now_ = 0.0;
  int depth_ = 0;  // routines on the stack; frames are swept only at depth 0
  uint64_t pass_ = 1;
};

}  // namespace engine
