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

namespace {
constexpr uint8_t kStepFixed = 1;
constexpr uint8_t kStepFrame = 2;
constexpr uint8_t kStepLate = 4;

uint8_t stepMask(const Component& c) {
  const ComponentKind* kind = Registry::global().kindOf(c);
  if (!kind) return kStepFixed | kStepFrame | kStepLate;
  return static_cast<uint8_t>((kind->steps.fixed ? kStepFixed : 0) |
                              (kind->steps.frame ? kStepFrame : 0) |
                              (kind->steps.late ? kStepLate : 0));
}
}  // namespace

void Scene::componentJoined(Component& c) {
  c.sceneSlot_ = components_.size();
  components_.push_back(&c);
  stepMasks_.push_back(stepMask(c));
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

void Scene::fixedStep() {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!(stepMasks_[i] & kStepFixed)) continue;
    Component* c = components_[i];
    if (c && c->enableDelivered_ && c->started_) c->onFixedStep();
  }
}

void Scene::frameStep() {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!(stepMasks_[i] & kStepFrame)) continue;
    Component* c = components_[i];
    if (c && c->enableDelivered_ && c->started_) c->onFrame();
  }
}

void Scene::lateStep() {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!(stepMasks_[i] & kStepLate)) continue;
    Component* c = components_[i];
    if (c && c->enableDelivered_ && c->started_) c->onLateFrame();
  }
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
  if (c.sceneSlot_ < components_.size() && components_[c.sceneSlot_] == &c) {
    components_[c.sceneSlot_] = nullptr;
    stepMasks_[c.sceneSlot_] = 0;
    ++nullSlots_;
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
  }
  compact();
}

void Scene::compact() {
  if (nullSlots_ == 0 || nullSlots_ < components_.size() / 4) return;
  size_t out = 0;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c) continue;
    c->sceneSlot_ = out;
    stepMasks_[out] = stepMasks_[i];
    components_[out++] = c;
  }
  components_.resize(out);
  stepMasks_.resize(out);
  nullSlots_ = 0;
}

void Scene::end() {
  if (!engine_) return;
  for (auto& r : roots_)
    destroyTree(*r);
  roots_.clear();
  components_.clear();
  stepMasks_.clear();
  pendingStarts_.clear();
  destroyObjects_.clear();
  destroyComponents_.clear();
  nullSlots_ = 0;
  engine_ = nullptr;
  host_ = nullptr;
}

}  // namespace engine
