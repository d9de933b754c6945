#pragma once
// Routines: C++20 coroutines owned by a component, resumed by the engine's frame.
//
//   engine::Routine Blink::flash() {
//     light->setActive(true);
//     co_await engine::waitSeconds(0.5f);   // scaled game time: stands still at scale 0
//     light->setActive(false);
//   }
//   ... startRoutine(flash());
//
// After a co_await, objects that the routine remembers may have been destroyed: keep them in
// Ref handles and test them. The owning component itself is alive whenever the routine runs.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.h"

namespace engine {

class Component;
class Log;
class Registry;
class Scheduler;
class Time;

enum class WaitKind { Scaled, Real, Frame };

class Routine {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    struct Task* task = nullptr;
    std::exception_ptr failure;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { failure = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&&) = delete;
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  /// Hands the coroutine over to the scheduler.
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

struct Task {
  Routine::Handle handle;
  Component* owner = nullptr;
  std::weak_ptr<char> ownerLife;
  WaitKind wait = WaitKind::Frame;
  double until = 0;
  uint64_t startFrame = 0;
  bool running = false;
  bool cancelled = false;
  bool finished = false;
};

/// The awaitable of the wait helpers below.
struct WaitAwaiter {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

/// Waits in scaled game time, in seconds; ends no earlier than the next frame.
inline WaitAwaiter waitSeconds(float seconds) {
  return {WaitKind::Scaled, seconds};
}
/// Waits in unscaled (real) time, in seconds, also while the time scale is 0; ends no earlier
/// than the next frame.
inline WaitAwaiter waitRealSeconds(float seconds) {
  return {WaitKind::Real, seconds};
}
/// Waits until the next frame.
inline WaitAwaiter nextFrame() {
  return {WaitKind::Frame, 0};
}

/// Owns every running routine and pending delayed call of one engine.
class Scheduler {
 public:
  Scheduler(const Time& time, Log& log) : time_(time), log_(log) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  void start(Component& owner, Routine routine);
  void stopAll(Component& owner);
  void invoke(Component& owner, std::string operation, float delaySeconds);
  void cancelInvokes(Component& owner);
  /// Resumes every routine whose wait is over and runs every delayed call that is due,
  /// in the order they were started.
  void resumeDue();

  size_t routineCount() const;
  size_t pendingInvokeCount() const { return invokes_.size(); }

  // Used by WaitAwaiter.
  void suspend(Task& task, WaitKind kind, double seconds);

 private:
  struct Invoke {
    Component* owner;
    std::weak_ptr<char> ownerLife;
    std::string operation;
    double until;
    uint64_t startFrame;
  };
  void run(Task& task);
  void finish(Task& task);
  void collect();

  const Time& time_;
  Log& log_;
  std::vector<std::unique_ptr<Task>> tasks_;
  std::vector<Invoke> invokes_;
  size_t finishedWaiting_ = 0;  // finished tasks that collect() has not swept yet
  bool resuming_ = false;
};

}  // namespace engine
