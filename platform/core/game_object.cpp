/*
 * Keeps the object tree and the world placements derived from it. Local values are the source: a
 * setter changes them and marks the subtree stale, and the next read works the world values out
 * again from the parent's. Moving an object passes its unique_ptr between a parent and the scene,
 * then calls Lifecycle::refresh, which may run component steps and so comes after the links are in
 * place. Cloning builds the whole copy first and fills in the fields afterwards.
 */
#include "platform/core/game_object.h"

#include <cassert>
#include <map>

#include "platform/core/component.h"
#include "platform/core/lifecycle.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"

namespace engine {

// The rotation is normalized on the way in, as in the setters, so refreshWorld can use it for a
// root unchanged.
GameObject::GameObject(ObjectDef def)
    : name_(std::move(def.name)),
      tag_(std::move(def.tag)),
      activeSelf_(def.active),
      localPosition_(def.position),
      localRotation_(def.rotation.normalized()) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root has no parent to ask, so a running scene stands in for an active one.
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->running());
  Lifecycle::refresh(*this, parentActive);
}

void GameObject::setSceneRecursive(Scene* scene) {
  // A tree always belongs to one scene as a whole, so a tree already in `scene` is done; this
  // keeps building a deep tree bottom-up linear instead of walking every subtree again.
  if (scene_ == scene) return;
  scene_ = scene;
  for (auto& c : children_)
    c->setSceneRecursive(scene);
}

GameObject& GameObject::addChild(ObjectDef def) {
  return adoptChild(std::make_unique<GameObject>(std::move(def)));
}

GameObject& GameObject::adoptChild(std::unique_ptr<GameObject> child) {
  assert(child && !child->parent_ && "adoptChild takes a detached object");
  // Taken now because `child` is empty once it has been moved into children_.
  GameObject& ref = *child;
  child->parent_ = this;
  child->placementChanged();
  child->setSceneRecursive(scene_);
  children_.push_back(std::move(child));
  // Last, because steps run from here may look at the parent, the scene or the siblings.
  Lifecycle::refresh(ref, activeInHierarchy_);
  return ref;
}

void GameObject::removeChild(GameObject* child, std::unique_ptr<GameObject>* out) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      // Handing the pointer to the caller first keeps the object alive through the erase and the
      // lines after it.
      if (out) *out = std::move(*it);
      children_.erase(it);
      child->parent_ = nullptr;
      child->placementChanged();
      return;
    }
  }
}

void GameObject::setParent(GameObject* newParent) {
  if (newParent == parent_) return;
  // Meeting this object on the way up means the new parent is the object itself or lies below it,
  // and linking them would close a cycle. Where asserts are compiled out, the call returns with
  // the tree unchanged.
  for (GameObject* p = newParent; p; p = p->parent_) {
    assert(p != this && "setParent would make the object its own ancestor");
    if (p == this) return;
  }
  // A detached tree has no top level to move to: the object would belong to nobody.
  assert((newParent || scene_) && "setParent(nullptr) on an object outside any scene?");
  if (!newParent && !scene_) return;
  // Both are read while the old parent is still linked; removeChild clears the link and marks the
  // placement stale.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  std::unique_ptr<GameObject> self;
  if (parent_)
    parent_->removeChild(this, &self);
  else if (scene_)
    scene_->detachRoot(this, &self);
  assert(self && "setParent on an object that nobody owns");
  if (!self) return;
  // The placement is restored before the object joins its new place, so that the steps
  // run by becoming active (onCreate, onEnable) already see where it stands.
  parent_ = newParent;
  // Works against the new parent_: an object at world (5, 0, 0) moved under an unturned parent at
  // (2, 0, 0) gets the local position (3, 0, 0).
  setPosition(worldPos);
  setRotation(worldRot);
  if (newParent) {
    setSceneRecursive(newParent->scene_);
    newParent->children_.push_back(std::move(self));
  } else {
    scene_->adoptRoot(std::move(self));
  }
  Lifecycle::refresh(*this, parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->running()));
}

std::string GameObject::path() const {
  std::string p = parent_ ? parent_->path() : std::string();
  return p + "/" + name_;
}

// Takes one name at a time, so "A/B" looks for A among the children and then for B among A's. An
// empty path gives the object itself. Of siblings with the same name the first is followed,
// without going back to try the others.
GameObject* GameObject::find(std::string_view relativePath) const {
  const GameObject* at = this;
  while (!relativePath.empty()) {
    size_t slash = relativePath.find('/');
    std::string_view part = relativePath.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto& c : at->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    at = next;
    // "A/" leaves an empty rest here, which ends the loop and returns A.
    relativePath =
        slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

namespace {

// Most parents (holders of a level's parts, of its vehicles) stand unturned: turning by them
// changes nothing but the sign of a zero, and costs a dozen products per object.
bool unturned(Quat q) {
  // An exact test is enough: a rotation that is merely close, or w = -1, which also turns nothing,
  // takes the general path and gets its result there.
  return q.w == 1 && q.x == 0 && q.y == 0 && q.z == 0;
}

}  // namespace

// Asking the parent for its rotation refreshes the parent first, so a read deep in the tree climbs
// to the nearest ancestor that is up to date and fills in each level on the way back.
void GameObject::refreshWorld() const {
  if (!parent_) {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
  } else if (const Quat parentRotation = parent_->rotation(); unturned(parentRotation)) {
    worldPosition_ = parent_->position() + localPosition_;
    worldRotation_ = localRotation_;  // normalized when it was set, as for a root
  } else {
    // With the parent at (10, 0, 5) and half a turn about the up axis, a local (0, 0, 2) becomes
    // (0, 0, -2) and then the world position (10, 0, 3).
    worldPosition_ = parent_->position() + parentRotation.rotate(localPosition_);
    worldRotation_ = (parentRotation * localRotation_).normalized();
  }
  // The parent was refreshed above, so an up-to-date object never sits below a stale one. The
  // early return in placementChanged depends on that.
  worldStale_ = false;
}

void GameObject::placementChanged() {
  if (worldStale_) return;  // and so is everything below
  worldStale_ = true;
  // Reached only when going from up to date to stale: two moves with no read between them are
  // reported once.
  if (watcher_) watcher_->placementChanged(*this);
  for (auto& c : children_)
    c->placementChanged();
}

// Undoes the sum in refreshWorld: take off the parent's position, then turn back by its rotation.
void GameObject::setPosition(Vec3 world) {
  if (!parent_)
    localPosition_ = world;
  else if (const Quat parentRotation = parent_->rotation(); unturned(parentRotation))
    localPosition_ = world - parent_->position();
  else
    localPosition_ = parentRotation.inverse().rotate(world - parent_->position());
  placementChanged();
}

void GameObject::setRotation(Quat world) {
  if (!parent_)
    localRotation_ = world.normalized();
  else if (const Quat parentRotation = parent_->rotation(); unturned(parentRotation))
    localRotation_ = world.normalized();
  else
    localRotation_ = (parentRotation.inverse() * world).normalized();
  placementChanged();
}

void GameObject::lookAt(Vec3 target, Vec3 up) {
  Vec3 dir = target - position();
  // A target this close gives no usable direction, so the rotation stays as it was.
  if (dir.length() < 1e-6f) return;
  setRotation(Quat::lookRotation(dir, up));
}

Component& GameObject::attachComponent(std::unique_ptr<Component> component) {
  assert(component && !component->owner_ && "a component belongs to one object");
  Component& c = *component;
  // Owner and list entry come before Lifecycle hears of the component, so a step run from there
  // can use gameObject() and getComponent.
  c.owner_ = this;
  components_.push_back(std::move(component));
  Lifecycle::attached(c);
  return c;
}

void GameObject::destroy() {
  if (destroyPending_) return;
  destroyPending_ = true;
  if (scene_ && scene_->running()) {
    scene_->queueDestroy(*this);
  } else if (parent_) {
    // `self` owns this very object, so leaving the block deletes it: no member may be touched
    // afterwards, and the caller's reference is dead.
    std::unique_ptr<GameObject> self;
    parent_->removeChild(this, &self);  // not running: nothing to tell, so it goes at once
  } else if (scene_) {
    std::unique_ptr<GameObject> self;
    scene_->detachRoot(this, &self);
  }
}

namespace {

using ObjectMap = std::map<const GameObject*, GameObject*>;

// Copies structure only, noting each original with its copy in `map` and `comps`; field values
// wait for clone.
std::unique_ptr<GameObject> copyTree(const GameObject& source, ObjectMap& map,
                                     std::vector<std::pair<const Component*, Component*>>& comps) {
  auto copy = std::make_unique<GameObject>(ObjectDef{.name = source.name(),
                                                     .tag = source.tag(),
                                                     .active = source.activeSelf(),
                                                     .position = source.localPosition(),
                                                     .rotation = source.localRotation()});
  map[&source] = copy.get();
  for (auto& c : source.components()) {
    const ComponentKind* kind = Registry::global().kindOf(*c);
    assert(kind && "clone of an object with an unregistered component");
    if (!kind) continue;
    std::unique_ptr<Component> made = kind->create();
    // Set before attaching, so a disabled component is already disabled when Lifecycle first sees
    // it.
    made->setEnabled(c->enabled());
    comps.emplace_back(c.get(), made.get());
    copy->attachComponent(std::move(made));
  }
  for (auto& child : source.children())
    copy->adoptChild(copyTree(*child, map, comps));
  return copy;
}

// A reference to something inside the copied tree is switched to its counterpart, and anything
// else, empty references included, stays as read. Arrays are handled element by element, and a
// Call keeps all but its target.
FieldValue remap(const FieldValue& v, const ObjectMap& objects,
                 const std::map<const Component*, Component*>& components) {
  FieldValue out = v;
  if (auto* r = std::get_if<ObjectRef>(&v.value)) {
    auto it = objects.find(r->get());
    if (it != objects.end()) out.value = ObjectRef(it->second);
  } else if (auto* rc = std::get_if<Ref<Component>>(&v.value)) {
    auto it = components.find(rc->get());
    if (it != components.end()) out.value = Ref<Component>(it->second);
  } else if (auto* call = std::get_if<Call>(&v.value)) {
    Call mapped = *call;
    auto it = components.find(call->target.get());
    if (it != components.end()) mapped.target = Ref<Component>(it->second);
    out.value = std::move(mapped);
  } else if (auto* arr = std::get_if<FieldArray>(&v.value)) {
    FieldArray mapped;
    for (auto& e : *arr)
      mapped.push_back(remap(e, objects, components));
    out.value = std::move(mapped);
  }
  return out;
}

}  // namespace

// Two passes are needed because a field may name an object further on in the tree, whose copy does
// not exist until copyTree has finished.
std::unique_ptr<GameObject> GameObject::clone() const {
  ObjectMap objects;
  std::vector<std::pair<const Component*, Component*>> pairs;
  auto copy = copyTree(*this, objects, pairs);
  std::map<const Component*, Component*> components(pairs.begin(), pairs.end());
  for (auto& [from, to] : pairs) {
    // Not null: copyTree left components without a kind out of `pairs`.
    const ComponentKind* kind = Registry::global().kindOf(*from);
    for (const FieldInfo& f : kind->fields)
      f.assign(*to, remap(f.read(*from), objects, components));
  }
  return copy;
}

}  // namespace engine
