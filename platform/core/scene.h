#pragma once
// A scene: the top-level objects of one loaded level or menu, and the list of their
// components in creation order, which the frame steps walk.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace engine {

class Engine;
class SceneHost;

class Scene {
 public:
  Scene(std::string name, int buildIndex = -1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  /// The engine running this scene; nullptr while it is not running.
  Engine* engine() const { return engine_; }
  bool running() const { return engine_ != nullptr; }
  /// The loop running this scene; nullptr while it is not running.
  SceneHost* host() const { return host_; }

  /// Adds a new top-level object; in a running scene its creation steps run at once.
  GameObject& createObject(ObjectDef def = {});
  /// Adds a detached object tree as the last top-level object.
  GameObject& adoptRoot(std::unique_ptr<GameObject> root);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  /// The first active object named `name`, depth first in scene order, or nullptr.
  GameObject* findActive(std::string_view name) const;
  /// The object at "/Root/Child/...", active or not, or nullptr.
  GameObject* findPath(std::string_view path) const;
  /// The first component of kind T on an active object, depth first, or nullptr.
  template <class T>
  T* findComponent() const {
    for (Component* c : components())
      if (c && c->gameObject().activeInHierarchy())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  /// Every live component in creation order (entries may be null after a destroy).
  const std::vector<Component*>& components() const { return lists_[kAll].entries; }

  // Driven by the engine.
  void begin(SceneHost& host);
  void runPendingStarts();
  void fixedStep();
  void frameStep();
  void lateStep();
  /// Destroys what was marked during the frame.
  void flushDestroys();
  /// Whether an object of this scene may be marked for destruction and not gone yet; when not,
  /// a caller need not ask every ancestor of an object.
  bool objectDestroysPending() const { return flushingObjects_ || !destroyObjects_.empty(); }
  /// Disables and destroys everything, as when another scene replaces this one.
  void end();

  // Bookkeeping called by objects and components.
  void componentJoined(Component& c);
  void queueStart(Component& c);
  void queueDestroy(GameObject& object);
  void queueDestroy(Component& component);
  void detachRoot(GameObject* root, std::unique_ptr<GameObject>* out);

 private:
  // The scene's lists of components, each in creation order: every component, and per step
  // those whose class has that step, so that a pass visits only the components with work in
  // it. An entry is null after a destroy until the list is compacted at the end of a frame.
  enum ListIndex { kAll, kFixed, kFrame, kLate, kListCount };
  struct ComponentList {
    std::vector<Component*> entries;
    size_t nulls = 0;
  };

  void destroyTree(GameObject& object);
  void destroyComponentNow(Component& c);
  void compact();
  void runStep(ListIndex list, void (Component::*step)());
  // A hint to the cache for a pass: a component's first two lines (its own fields and its
  // class's).
  static void prefetchComponent(const Component* c) {
    __builtin_prefetch(c);
    __builtin_prefetch(reinterpret_cast<const char*>(c) + 64);
  }

  std::string name_;
  int buildIndex_;
  SceneHost* host_ = nullptr;
  Engine* engine_ = nullptr;  // the host's engine, kept for the many callers of engine()
  std::vector<std::unique_ptr<GameObject>> roots_;
  ComponentList lists_[kListCount];
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<ObjectRef> destroyObjects_;
  bool flushingObjects_ = false;  // destroyObjects_ has been taken out and is being worked off
  std::vector<Ref<Component>> destroyComponents_;
};

}  // namespace engine
