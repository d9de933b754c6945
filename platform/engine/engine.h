#pragma once
// The engine: one running scene, the clock, routines, the log, stored settings, and the
// systems (physics, input, audio, services) that plug into the frame. The frame's phases and
// the systems' order in them: frame_phases.h.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_host.h"
#include "platform/engine/frame_phases.h"
#include "platform/time/routine.h"
#include "platform/time/time.h"

namespace engine {

class Engine;
class SettingsStore;

/// Where the game runs: set by the front end before the first scene loads.
struct Environment {
  /// The folder holding scenes/, assets/ and config/.
  std::filesystem::path root = ".";
  /// The user's data folder (settings, analytics); empty when nothing may be written to disk
  /// (tests, scenarios without --data-dir).
  std::filesystem::path dataDir;
  /// No window: addresses are printed instead of opened, audio is not played.
  bool headless = true;
};

/// A part of the engine that takes part in the frame. Made on first use by
/// `Engine::system<T>()`; T needs a constructor taking `Engine&`.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  /// The system's slot (a `SystemSlot`): systems step in ascending order, ties in order of
  /// creation.
  virtual int order() const { return SystemSlot::Shared; }
  virtual void fixedStep(float /*dt*/) {}
  virtual void lateStep() {}
  virtual void endOfFrame() {}
  /// Called before the running scene's objects are destroyed for a scene change.
  virtual void sceneEnding(Scene& /*scene*/) {}
};

/// A scene being built a piece at a time, so that a load in the background holds up no
/// frame for long.
class SceneBuild {
 public:
  virtual ~SceneBuild() = default;
  /// Does about `budget` more pieces of work (objects and fields made); true once the scene is
  /// built.
  virtual bool advance(size_t budget) = 0;
  /// The share of the work done, 0 to 1.
  virtual float progress() const = 0;
  /// The built scene (not yet running), once `advance` has returned true.
  virtual std::unique_ptr<Scene> finish() = 0;
};

/// Where scenes come from: the build list and a way to build a scene by name.
class SceneProvider {
 public:
  virtual ~SceneProvider() = default;
  /// The name of the scene at a build index, or nullopt.
  virtual std::optional<std::string> nameAt(int buildIndex) const = 0;
  virtual int indexOf(const std::string& name) const = 0;
  /// Builds the named scene, not yet running; on failure returns nullptr and sets `error`.
  virtual std::unique_ptr<Scene> build(const std::string& name, std::string& error) = 0;
  /// Starts building the named scene in pieces: its file read and checked now, its objects
  /// made by `advance`. On failure returns nullptr and sets `error`. A provider that can't
  /// build in pieces builds the whole scene here.
  virtual std::unique_ptr<SceneBuild> beginBuild(const std::string& name, std::string& error);
};

/// A scene being loaded in the background.
class SceneLoadOperation {
 public:
  /// 0 to 1; stops at 0.9 while activation is held.
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;
  const std::string& sceneName() const { return name_; }
  bool failed() const { return failed_; }

 private:
  friend class Engine;
  std::string name_;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  std::unique_ptr<SceneBuild> build_;
  std::unique_ptr<Scene> prepared_;
};

class Engine : private SceneHost {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The engine most recently made and not yet destroyed; for class-wide facades.
  static Engine* current();

  Environment& environment() { return environment_; }
  Log& log() override { return log_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Scheduler& scheduler() { return scheduler_; }

  /// Stored settings. An in-memory store until `setSettings` gives another.
  SettingsStore& settings() { return *settings_; }
  void setSettings(std::unique_ptr<SettingsStore> store);

  template <class T>
  T& system() {
    auto it = systems_.find(typeid(T));
    if (it != systems_.end()) return static_cast<T&>(*it->second);
    auto made = std::make_unique<T>(*this);
    T& ref = *made;
    addSystem(typeid(T), std::move(made));
    return ref;
  }
  template <class T>
  T* findSystem() {
    auto it = systems_.find(typeid(T));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // Scenes.
  void setSceneProvider(std::unique_ptr<SceneProvider> provider);
  SceneProvider* sceneProvider() const { return provider_.get(); }
  /// The running scene; an empty one until a scene is loaded.
  Scene& scene() { return *scene_; }
  /// Replaces the running scene with `scene` at once and runs its creation steps.
  void runScene(std::unique_ptr<Scene> scene);
  /// Replaces the running scene by the named one at the end of this frame. An unknown or
  /// invalid scene is an error line and the running scene stays.
  void loadScene(const std::string& name);
  void loadScene(int buildIndex);
  /// Loads the named scene in the background; see SceneLoadOperation.
  std::shared_ptr<SceneLoadOperation> loadSceneAsync(const std::string& name);
  /// How much of a scene loaded in the background is made in one frame: objects and fields.
  static constexpr size_t kBackgroundBuildShare = 600;
  /// Called after every scene change with the new scene.
  int onSceneLoaded(std::function<void(Scene&)> listener);
  void removeSceneListener(int id);
  /// The first active object of the running scene with that name.
  GameObject* findActive(std::string_view name) { return scene_->findActive(name); }

  /// Runs one frame of `unscaledSeconds`; a longer frame than `Time::kMaxFrameDelta` (0.25 s)
  /// counts as that long, and at most `Time::kMaxFixedStepsPerFrame` fixed steps run in it.
  void step(double unscaledSeconds);

  /// Asks the front end to quit after this frame.
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  // SceneHost: what the running scene asks of its loop.
  Engine& engine() override { return *this; }
  void startRoutine(Component& owner, Routine&& routine) override;
  void stopRoutines(Component& owner) override;
  void invoke(Component& owner, std::string operation, float delaySeconds) override;
  void cancelInvokes(Component& owner) override;

  void addSystem(std::type_index type, std::unique_ptr<EngineSystem> system);
  void endOfFrame();
  bool buildScene(const std::string& name, std::unique_ptr<Scene>& out);
  void replaceScene(std::unique_ptr<Scene> next);

  Environment environment_;
  Log log_;
  Time time_;
  Scheduler scheduler_;
  std::unique_ptr<SettingsStore> settings_;
  std::map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
  /// The systems' kinds in order of creation: a system made by another's constructor comes
  /// before it, and the engine ends them in the reverse order (see ~Engine).
  std::vector<std::type_index> created_;
  /// The systems in order. Adding one makes a new list, so that a pass over the old one (a
  /// trigger asking for a system the first time, from inside a step) goes on undisturbed and
  /// the newcomer joins from the next pass on.
  using SystemOrder = std::vector<EngineSystem*>;
  std::shared_ptr<const SystemOrder> systemOrder_ = std::make_shared<const SystemOrder>();
  /// The systems in order as they are now; holding it keeps that list alive.
  class SystemsNow {
   public:
    explicit SystemsNow(std::shared_ptr<const SystemOrder> order) : order_(std::move(order)) {}
    SystemOrder::const_iterator begin() const { return order_->begin(); }
    SystemOrder::const_iterator end() const { return order_->end(); }

   private:
    std::shared_ptr<const SystemOrder> order_;
  };
  SystemsNow systemsNow() const { return SystemsNow(systemOrder_); }
  std::unique_ptr<SceneProvider> provider_;
  std::unique_ptr<Scene> scene_;
  std::optional<std::string> pendingLoad_;
  std::vector<std::shared_ptr<SceneLoadOperation>> asyncLoads_;
  std::vector<std::function<void(Scene&)>> sceneListeners_;
  bool quitRequested_ = false;
  bool inFrame_ = false;
};

}  // namespace engine
