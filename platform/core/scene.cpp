#include "platform/core/scene.h"

#include <algorithm>
#include <cassert>

#include "platform/core/lifecycle.h"
#include "platform/core/registry.h"
#include "platform/core/scene_host.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
  // A scene still running when it goes away ends properly first.
  if (engine_) end();
}

GameObject& Scene::createObject(ObjectDef def) {
  return adoptRoot(std::make_unique<GameObject>(std::move(def)));
}

GameObject& Scene::adoptRoot(std::unique_ptr<GameObject> root) {
  assert(root && !root->parent() && "adoptRoot takes a detached object");
  GameObject& ref = *root;
  root->setSceneRecursive(this);
  roots_.push_back(std::move(root));
  if (running()) Lifecycle::refresh(ref, true);
  return ref;
}

void Scene::detachRoot(GameObject* root, std::unique_ptr<GameObject>* out) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it) {
    if (it->get() == root) {
      if (out) *out = std::move(*it);
      roots_.erase(it);
      return;
    }
  }
}

static GameObject* findActiveIn(const GameObject& object, std::string_view name) {
  if (!object.activeInHierarchy()) return nullptr;
  if (object.name() == name) return const_cast<GameObject*>(&object);
  for (auto& c : object.children())
    if (GameObject* found = findActiveIn(*c, name)) return found;
  return nullptr;
}

GameObject* Scene::findActive(std::string_view name) const {
  for (auto& r : roots_)
    if (GameObject* found = findActiveIn(*r, name)) return found;
  return nullptr;
}

GameObject* Scene::findPath(std::string_view path) const {
  if (path.empty() || path[0] != '/') return nullptr;
  path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->name() != first) continue;
    if (slash == std::string_view::npos) return r.get();
    return r->find(path.substr(slash + 1));
  }
  return nullptr;
}

void Scene::begin(SceneHost& host) {
  assert(!engine_ && "scene begun twice");
  host_ = &host;
  engine_ = &host.engine();
  // Every object is active as laid out before the first creation step, so that a creation
  // step may reach any object whatever the file order. The steps then run in file order,
  // depth first; an object that an earlier step brought up already is skipped.
  for (auto& root : roots_)
    Lifecycle::layOut(*root, true);
  for (size_t i = 0; i < roots_.size(); ++i)
    Lifecycle::createLaidOut(*roots_[i]);
}

void Scene::componentJoined(Component& c) {
  // A class that is not registered takes part in every step.
  const ComponentKind* kind = Registry::global().kindOf(c);
  const bool in[kListCount] = {true, !kind || kind->steps.fixed, !kind || kind->steps.frame,
                               !kind || kind->steps.late};
  if (kind) c.hears_ = kind->reports;
  for (int l = 0; l < kListCount; ++l) {
    if (!in[l]) continue;
    std::vector<Component*>& entries = lists_[l].entries;
    assert(entries.size() < Component::kNoSlot && "more components than a scene can list");
    c.sceneSlots_[l] = static_cast<uint32_t>(entries.size());
    entries.push_back(&c);
  }
}

void Scene::queueStart(Component& c) {
  pendingStarts_.emplace_back(&c);
}

void Scene::runPendingStarts() {
  // Start-ups may enable more components; those start in this same pass.
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    if (Component* c = pendingStarts_[i].get()) Lifecycle::startIfDue(*c);
  }
  pendingStarts_.clear();
}

void Scene::runStep(ListIndex list, void (Component::*step)()) {
  // Components that join during the pass wait for the next one.
  const std::vector<Component*>& entries = lists_[list].entries;
  const size_t n = entries.size();
  // A pass over thousands of components finds each one out of the cache: ask for it a few
  // components ahead. (Asking for its object too would have to read the component first,
  // which stalls the pass whenever the component has not arrived yet.)
  constexpr size_t kComponentAhead = 16;
  for (size_t i = 0; i < n; ++i) {
    if (i + kComponentAhead < n) prefetchComponent(entries[i + kComponentAhead]);
    Component* c = entries[i];
    if (c && c->enableDelivered_ && c->started_) (c->*step)();
  }
}

void Scene::fixedStep() {
  runStep(kFixed, &Component::onFixedStep);
}

void Scene::frameStep() {
  runStep(kFrame, &Component::onFrame);
}

void Scene::lateStep() {
  runStep(kLate, &Component::onLateFrame);
}

void Scene::queueDestroy(GameObject& object) {
  destroyObjects_.emplace_back(&object);
}
void Scene::queueDestroy(Component& component) {
  destroyComponents_.emplace_back(&component);
}

void Scene::destroyComponentNow(Component& c) {
  Lifecycle::destroyNow(c);
  if (host_) {
    host_->stopRoutines(c);
    host_->cancelInvokes(c);
  }
  for (int l = 0; l < kListCount; ++l) {
    ComponentList& list = lists_[l];
    const uint32_t slot = c.sceneSlots_[l];
    if (slot < list.entries.size() && list.entries[slot] == &c) {
      list.entries[slot] = nullptr;
      ++list.nulls;
    }
    c.sceneSlots_[l] = Component::kNoSlot;
  }
  c.lifetime().end();
}

void Scene::destroyTree(GameObject& object) {
  Lifecycle::refresh(object, false);  // onDisable and routines end, children included
  for (auto& c : object.components_)
    destroyComponentNow(*c);
  for (auto& child : object.children_)
    destroyTree(*child);
  object.lifetime().end();
}

void Scene::flushDestroys() {
  // onDestroy may destroy more; keep going until nothing is left.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& ref : components) {
      Component* c = ref.get();
      if (!c) continue;
      destroyComponentNow(*c);
      GameObject& owner = c->gameObject();
      std::erase_if(owner.components_,
                    [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    flushingObjects_ = true;
    for (auto& ref : objects) {
      GameObject* o = ref.get();
      if (!o) continue;  // an ancestor went first
      destroyTree(*o);
      std::unique_ptr<GameObject> gone;
      if (o->parent())
        o->parent()->removeChild(o, &gone);
      else
        detachRoot(o, &gone);
    }
    flushingObjects_ = false;
  }
  compact();
}

void Scene::compact() {
  for (int l = 0; l < kListCount; ++l) {
    ComponentList& list = lists_[l];
    if (list.nulls == 0 || list.nulls < list.entries.size() / 4) continue;
    size_t out = 0;
    for (Component* c : list.entries) {
      if (!c) continue;
      c->sceneSlots_[l] = static_cast<uint32_t>(out);
      list.entries[out++] = c;
    }
    list.entries.resize(out);
    list.nulls = 0;
  }
}

void Scene::end() {
  if (!engine_) return;
  for (auto& r : roots_)
    destroyTree(*r);
  roots_.clear();
  for (ComponentList& list : lists_)
    list = {};
  pendingStarts_.clear();
  destroyObjects_.clear();
  destroyComponents_.clear();
  engine_ = nullptr;
  host_ = nullptr;
}

}  // namespace engine
