#pragma once
// What a running scene needs of the loop that runs it: the log, and the keeper of its
// components' routines and delayed calls. The engine is the implementation; through this
// interface core reaches it without depending on the modules above.

#include <string>

namespace engine {

class Component;
class Engine;
class Log;
class Routine;

class SceneHost {
 public:
  SceneHost(const SceneHost&) = delete;
  SceneHost& operator=(const SceneHost&) = delete;

  /// The host made most recently and not yet destroyed, or nullptr; for class-wide facades
  /// and components outside a running scene.
  static SceneHost* current();

  virtual Engine& engine() = 0;
  virtual Log& log() = 0;
  /// Runs `routine` up to its first wait and keeps it, owned by `owner`.
  virtual void startRoutine(Component& owner, Routine&& routine) = 0;
  virtual void stopRoutines(Component& owner) = 0;
  /// Calls `owner`'s registered `operation` after `delaySeconds` of scaled game time.
  virtual void invoke(Component& owner, std::string operation, float delaySeconds) = 0;
  virtual void cancelInvokes(Component& owner) = 0;

 protected:
  SceneHost() = default;
  virtual ~SceneHost() = default;
  /// Makes this the current host, remembering the one before.
  void becomeCurrent();
  /// Hands back to the host that was current before, if this one still is.
  void resignCurrent();

 private:
  SceneHost* previous_ = nullptr;
};

}  // namespace engine
