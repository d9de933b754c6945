#pragma once
// Scene objects: a name, a tag, an active flag, a place in the tree, a local placement, and
// the components that give them behaviour. Objects own their children and their components.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace engine {

class Component;
class GameObject;
class Scene;

/// Told when an object's world placement may have changed: it moved, a parent moved, or it
/// changed parent. Called inside the change: note the object and read its placement later.
/// The physics world watches the objects of its colliders this way.
class TransformWatcher {
 public:
  virtual void placementChanged(GameObject& object) = 0;

 protected:
  ~TransformWatcher() = default;
};

/// What `GameObject::create` and `addChild` take; every field has a sensible default.
struct ObjectDef {
  std::string name = "Object";
  std::string tag = "Untagged";
  bool active = true;
  Vec3 position{};
  Quat rotation{};
};

class GameObject {
 public:
  explicit GameObject(ObjectDef def = {});
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active, and part of a running scene.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates the object. Creation, enable and disable steps of the affected
  /// components run inside this call; deactivation also ends their routines.
  void setActive(bool active);

  // Tree.
  GameObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  /// Child i, or nullptr when there is none.
  GameObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  /// Adds a new child object (placement local to this object).
  GameObject& addChild(ObjectDef def = {});
  /// Adopts a detached object tree as the last child.
  GameObject& adoptChild(std::unique_ptr<GameObject> child);
  /// Moves the object under `newParent` (nullptr: to the scene's top level), keeping its world
  /// position and rotation.
  void setParent(GameObject* newParent);
  /// The path from the top of the scene, "/Root/Child".
  std::string path() const;
  /// The descendant at a relative path "A/B", or nullptr.
  GameObject* find(std::string_view relativePath) const;
  Scene* scene() const { return scene_; }

  // Placement. Local values are relative to the parent; world values to the scene. World
  // values are kept and worked out again only after a change here or above.
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    placementChanged();
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) {
    localRotation_ = q.normalized();
    placementChanged();
  }
  Vec3 position() const {
    if (worldStale_) refreshWorld();
    return worldPosition_;
  }
  void setPosition(Vec3 world);
  Quat rotation() const {
    if (worldStale_) refreshWorld();
    return worldRotation_;
  }
  void setRotation(Quat world);
  /// A hint to the cache that this object's placement is about to be read, for passes over
  /// many objects that find each one out of the cache otherwise.
  void prefetchPlacement() const { __builtin_prefetch(&worldPosition_); }

  /// The one watcher of this object's placement, or nullptr to stop watching.
  void setTransformWatcher(TransformWatcher* watcher) { watcher_ = watcher; }
  TransformWatcher* transformWatcher() const { return watcher_; }
  /// World rotation as Euler angles in degrees.
  Vec3 eulerAngles() const { return rotation().euler(); }
  void setEulerAngles(Vec3 degrees) { setRotation(Quat::fromEuler(degrees)); }
  Vec3 forward() const { return rotation().forward(); }
  /// Turns the object about its own up axis by `degrees` (positive turns right).
  void rotateAboutUp(float degrees) { setLocalRotation(localRotation_ * Quat::fromYaw(degrees)); }
  /// Turns the object so that its forward axis points at `target`.
  void lookAt(Vec3 target, Vec3 up = {0, 1, 0});

  // Components.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attachComponent(std::move(c));
    return ref;
  }
  Component& attachComponent(std::unique_ptr<Component> component);
  /// Makes room for `count` more components, for a loader that knows how many will come.
  void reserveComponents(size_t count) { components_.reserve(components_.size() + count); }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// The first component of kind T (or derived from it), or nullptr.
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInChildren() const;

  /// A deep copy of this object tree, detached. References inside the copied tree are
  /// pointed at the copies; references outside it are kept.
  std::unique_ptr<GameObject> clone() const;

  /// Marks the object for destruction at the end of the frame.
  void destroy();
  bool destroyPending() const { return destroyPending_; }

  Lifetime& lifetime() { return lifetime_; }
  const Lifetime& lifetime() const { return lifetime_; }

 private:
  friend class Lifecycle;  // the one writer of activeInHierarchy_ and awaitingCreation_
  friend class Scene;
  void setSceneRecursive(Scene* scene);
  void removeChild(GameObject* child, std::unique_ptr<GameObject>* out);
  void refreshWorld() const;
  // Marks the world placement of this object and everything below it stale.
  void placementChanged();

  // What the frame reads of every object (the world placement and whether it holds, the
  // activity flags, the parent and the scene) sits together, apart from the names, so that a
  // pass over thousands of objects reads one or two cache lines of each, not three or four.
  // The names stay first, to be destroyed last: a component being destroyed may name its
  // object.
  std::string name_;
  std::string tag_;
  // The world placement, valid while !worldStale_. A stale object's descendants are all
  // stale too, so marking a subtree stops where it finds one already marked.
  mutable Vec3 worldPosition_{};
  mutable bool worldStale_ = true;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  // Laid out active by its scene's first pass, which has not run its creation steps yet.
  bool awaitingCreation_ = false;
  mutable Quat worldRotation_{};
  bool destroyPending_ = false;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  TransformWatcher* watcher_ = nullptr;
  Vec3 localPosition_{};
  Quat localRotation_{};
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Lifetime lifetime_;
};

template <class T>
T* GameObject::getComponentInChildren() const {
  if (auto* t = getComponent<T>()) return t;
  for (auto& c : children_)
    if (auto* t = c->getComponentInChildren<T>()) return t;
  return nullptr;
}

}  // namespace engine
