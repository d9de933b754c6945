#include "platform/engine/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/settings.h"
#include "platform/engine/heap_policy.h"

namespace engine {

Engine::Engine()
    : scheduler_(time_, log_),
      settings_(std::make_unique<MemorySettings>()),
      scene_(std::make_unique<Scene>("", -1)) {
  keepFreedMemoryForReuse();
  // Current before the empty scene begins, so that anything it runs can already find the engine
  // through `current()`.
  becomeCurrent();
  scene_->begin(*this);
}

Engine::~Engine() {
  scene_->end();
  scene_.reset();
  asyncLoads_.clear();
  systemOrder_ = std::make_shared<const SystemOrder>();
  // Newest first, each out of the table before its destructor runs: a destructor that looks
  // up a system its constructor made (the recorder unhooking itself from the button presses)
  // finds it alive, and one that looks up a system already ended finds none, never a freed
  // one, as a table half-way through clear() would give it.
  while (!created_.empty()) {
    auto entry = systems_.extract(created_.back());
    created_.pop_back();
    entry.mapped().reset();
  }
  resignCurrent();
}

Engine* Engine::current() {
  SceneHost* host = SceneHost::current();
  return host ? &host->engine() : nullptr;
}

void Engine::startRoutine(Component& owner, Routine&& routine) {
  scheduler_.start(owner, std::move(routine));
}

void Engine::stopRoutines(Component& owner) {
  scheduler_.stopAll(owner);
}

void Engine::invoke(Component& owner, std::string operation, float delaySeconds) {
  scheduler_.invoke(owner, std::move(operation), delaySeconds);
}

void Engine::cancelInvokes(Component& owner) {
  scheduler_.cancelInvokes(owner);
}

void Engine::setSettings(std::unique_ptr<SettingsStore> store) {
  assert(store && "setSettings needs a store");
  settings_ = std::move(store);
}

void Engine::addSystem(std::type_index type, std::unique_ptr<EngineSystem> system) {
  EngineSystem* raw = system.get();
  systems_.emplace(type, std::move(system));
  created_.push_back(type);
  auto next = std::make_shared<SystemOrder>(*systemOrder_);
  auto at = std::upper_bound(next->begin(), next->end(), raw, [](EngineSystem* a, EngineSystem* b) {
    return a->order() < b->order();
  });
  next->insert(at, raw);
  systemOrder_ = std::move(next);
}

void Engine::setSceneProvider(std::unique_ptr<SceneProvider> provider) {
  provider_ = std::move(provider);
}

int Engine::onSceneLoaded(std::function<void(Scene&)> listener) {
  sceneListeners_.push_back(std::move(listener));
  return static_cast<int>(sceneListeners_.size()) - 1;
}

void Engine::removeSceneListener(int id) {
  // Erasing the entry would shift the later ones and make their ids point at the wrong listener.
  // An id out of range is ignored.
  if (id >= 0 && id < static_cast<int>(sceneListeners_.size())) sceneListeners_[id] = nullptr;
}

void Engine::replaceScene(std::unique_ptr<Scene> next) {
  // Systems hear of the change while the old scene's objects still exist, so they can let go of
  // them.
  for (EngineSystem* s : systemsNow())
    s->sceneEnding(*scene_);
  scene_->end();
  scene_ = std::move(next);
  // Listeners get the new scene before it begins; `scene()` already returns it.
  for (auto& listener : sceneListeners_)
    if (listener) listener(*scene_);
  scene_->begin(*this);
}

void Engine::runScene(std::unique_ptr<Scene> scene) {
  assert(scene && !scene->running() && "runScene takes a scene that is not running yet");
  replaceScene(std::move(scene));
}

namespace {

/// A scene built whole by a provider that can't build in pieces.
class BuiltAtOnce final : public SceneBuild {
 public:
  explicit BuiltAtOnce(std::unique_ptr<Scene> scene) : scene_(std::move(scene)) {}
  bool advance(size_t) override { return true; }
  float progress() const override { return 1; }
  std::unique_ptr<Scene> finish() override { return std::move(scene_); }

 private:
  std::unique_ptr<Scene> scene_;
};

}  // namespace

std::unique_ptr<SceneBuild> SceneProvider::beginBuild(const std::string& name, std::string& error) {
  std::unique_ptr<Scene> scene = build(name, error);
  if (!scene) return nullptr;
  return std::make_unique<BuiltAtOnce>(std::move(scene));
}

bool Engine::buildScene(const std::string& name, std::unique_ptr<Scene>& out) {
  if (!provider_) {
    log_.error("cannot load scene \"" + name + "\": no scenes are available");
    return false;
  }
  std::string error;
  out = provider_->build(name, error);
  if (!out) {
    log_.error("cannot load scene \"" + name + "\": " + error);
    return false;
  }
  return true;
}

void Engine::loadScene(const std::string& name) {
  // The last request of a frame wins: after "A" and then "B", only "B" is built.
  pendingLoad_ = name;
}

void Engine::loadScene(int buildIndex) {
  std::optional<std::string> name = provider_ ? provider_->nameAt(buildIndex) : std::nullopt;
  if (!name) {
    log_.error("cannot load scene at build index " + std::to_string(buildIndex) +
               ": the build has no scene there");
    return;
  }
  loadScene(*name);
}

std::shared_ptr<SceneLoadOperation> Engine::loadSceneAsync(const std::string& name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->name_ = name;
  // The engine shares the operation until it is done, so the load goes on even if the caller drops
  // its pointer.
  asyncLoads_.push_back(op);
  return op;
}

void Engine::step(double unscaledSeconds) {
  assert(!inFrame_ && "Engine::step called from inside a frame");
  assert(unscaledSeconds >= 0 && "a frame can't be negative");
  inFrame_ = true;
  time_.beginFrame(unscaledSeconds);

  // 1. start-ups
  scene_->runPendingStarts();
  // 2. fixed steps
  while (time_.takeFixedStep()) {
    time_.setInFixedStep(true);
    scene_->runPendingStarts();
    scene_->fixedStep();
    for (EngineSystem* s : systemsNow())
      s->fixedStep(Time::kFixedStep);
    time_.setInFixedStep(false);
  }
  // 3. frame
  scene_->runPendingStarts();
  scene_->frameStep();
  // 4. routines and delayed calls
  scheduler_.resumeDue();
  // 5. late
  scene_->lateStep();
  for (EngineSystem* s : systemsNow())
    s->lateStep();
  // 6. end of frame
  endOfFrame();
  inFrame_ = false;
}

void Engine::endOfFrame() {
  scene_->flushDestroys();

  // Background loads: read and checked in the frame's end after they were asked for, then
  // made a share a frame; activated at the end of the first frame in which activation is
  // allowed once made. The share is a count of objects and fields, not a time, so that a
  // headless run loads in the same frames every time; a small scene is made in its first frame.
  for (auto& op : asyncLoads_) {
    if (op->prepared_ || op->failed_) continue;
    if (!op->build_) {
      std::string error;
      op->build_ = provider_ ? provider_->beginBuild(op->name_, error) : nullptr;
      if (!op->build_) {
        log_.error("cannot load scene \"" + op->name_ +
                   "\": " + (provider_ ? error : std::string("no scenes are available")));
        op->failed_ = true;
        op->done_ = true;
        continue;
      }
    }
    if (op->build_->advance(kBackgroundBuildShare)) {
      op->prepared_ = op->build_->finish();
      op->build_.reset();
      op->progress_ = 0.9f;
    } else {
      op->progress_ = 0.9f * op->build_->progress();
    }
  }
  for (auto& op : asyncLoads_) {
    if (op->prepared_ && op->allowSceneActivation && !op->done_) {
      replaceScene(std::move(op->prepared_));
      op->progress_ = 1.0f;
      op->done_ = true;
      break;  // one scene change a frame
    }
  }
  std::erase_if(asyncLoads_, [](const auto& op) { return op->done_; });

  if (pendingLoad_) {
    std::string name = std::move(*pendingLoad_);
    pendingLoad_.reset();
    std::unique_ptr<Scene> next;
    if (buildScene(name, next)) replaceScene(std::move(next));
  }

  for (EngineSystem* s : systemsNow())
    s->endOfFrame();
  settings_->commit();
}

}  // namespace engine
