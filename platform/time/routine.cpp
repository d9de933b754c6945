#include "platform/time/routine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/time/time.h"

namespace engine {

void WaitAwaiter::await_suspend(Routine::Handle h) const {
  auto& promise = h.promise();
  assert(promise.scheduler && promise.task && "routine awaited outside the scheduler?");
  promise.scheduler->suspend(*promise.task, kind, seconds);
}

Scheduler::~Scheduler() {
  for (auto& t : tasks_)
    if (t->handle) t->handle.destroy();
}

void Scheduler::suspend(Task& task, WaitKind kind, double seconds) {
  task.wait = kind;
  task.startFrame = time_.frameCount();
  switch (kind) {
    case WaitKind::Scaled:
      task.until = time_.time() + seconds;
      break;
    case WaitKind::Real:
      task.until = time_.realtime() + seconds;
      break;
    case WaitKind::Frame:
      task.until = 0;
      break;
  }
}

void Scheduler::start(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return;
  auto task = std::make_unique<Task>();
  task->handle = h;
  task->owner = &owner;
  task->ownerLife = owner.lifetime().watch();
  h.promise().scheduler = this;
  h.promise().task = task.get();
  Task& ref = *task;
  tasks_.push_back(std::move(task));
  ++owner.liveRoutines_;
  run(ref);  // runs up to its first wait
  if (!resuming_) collect();
}

void Scheduler::run(Task& task) {
  task.running = true;
  task.handle.resume();
  task.running = false;
  if (auto failure = task.handle.promise().failure) {
    task.handle.promise().failure = nullptr;
    std::string what = "unknown failure";
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::string who =
        task.ownerLife.expired() ? std::string("a destroyed component") : task.owner->kindName();
    log_.error("routine of " + who + " failed: " + what);
    finish(task);
    return;
  }
  if (task.handle.done() || task.cancelled) finish(task);
}

void Scheduler::finish(Task& task) {
  if (task.finished) return;
  task.finished = true;
  ++finishedWaiting_;
  if (!task.ownerLife.expired()) --task.owner->liveRoutines_;
  if (!task.running && task.handle) {
    task.handle.destroy();
    task.handle = {};
  }
}

void Scheduler::stopAll(Component& owner) {
  if (owner.liveRoutines_ == 0) return;
  for (auto& t : tasks_) {
    if (t->owner != &owner || t->finished) continue;
    if (t->running) {
      t->cancelled = true;  // ends when it next suspends
      continue;
    }
    finish(*t);
  }
  if (!resuming_) collect();
}

void Scheduler::invoke(Component& owner, std::string operation, float delaySeconds) {
  invokes_.push_back({&owner, owner.lifetime().watch(), std::move(operation),
                      time_.time() + delaySeconds, time_.frameCount()});
}

void Scheduler::cancelInvokes(Component& owner) {
  std::erase_if(invokes_, [&](const Invoke& i) { return i.owner == &owner; });
}

void Scheduler::resumeDue() {
  // Wait lengths arrive as float, a little off their decimal value (0.1f is 1.5e-9 s more
  // than a tenth), and a tenth of a second must still end on the sixth 1/60 s frame. A
  // microsecond of slack covers that and is far shorter than any frame.
  constexpr double kSlack = 1e-6;
  const uint64_t frame = time_.frameCount();
  resuming_ = true;
  // Routines started while resuming are already waiting; they can't be due in this frame.
  const size_t count = tasks_.size();
  for (size_t i = 0; i < count; ++i) {
    Task& t = *tasks_[i];
    if (t.finished) continue;
    if (t.ownerLife.expired()) {
      finish(t);
      continue;
    }
    if (t.startFrame >= frame) continue;
    bool due = false;
    switch (t.wait) {
      case WaitKind::Frame:
        due = true;
        break;
      case WaitKind::Scaled:
        due = time_.time() + kSlack >= t.until;
        break;
      case WaitKind::Real:
        due = time_.realtime() + kSlack >= t.until;
        break;
    }
    if (due) run(t);
  }
  // Delayed calls, in the order they were asked for; new ones wait for a later frame.
  std::vector<Invoke> due;
  std::vector<Invoke> later;
  for (Invoke& inv : invokes_) {
    if (inv.ownerLife.expired()) continue;
    if (inv.startFrame < frame && time_.time() + kSlack >= inv.until)
      due.push_back(std::move(inv));
    else
      later.push_back(std::move(inv));
  }
  invokes_ = std::move(later);
  for (Invoke& inv : due) {
    if (inv.ownerLife.expired()) continue;
    std::string failure = Registry::global().call(*inv.owner, inv.operation);
    if (!failure.empty()) log_.error("delayed call: " + failure);
  }
  resuming_ = false;
  collect();
}

void Scheduler::collect() {
  // Most frames end no routine; then there is nothing to sweep.
  if (finishedWaiting_ == 0) return;
  finishedWaiting_ = 0;
  std::erase_if(tasks_, [](const std::unique_ptr<Task>& t) {
    if (!t->finished) return false;
    if (t->handle) t->handle.destroy();
    return true;
  });
}

size_t Scheduler::routineCount() const {
  return static_cast<size_t>(
      std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->finished; }));
}

}  // namespace engine
