#include "platform/core/lifecycle.h"

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace engine {

// Steps may attach components, add children or deactivate the object being walked, so the
// walks below index their vectors and re-check the object's flag after every step.

void Lifecycle::refresh(GameObject& object, bool parentActive) {
  const bool now = parentActive && object.activeSelf_ && object.scene_ && object.scene_->running();
  // Joining a parent that still waits for the scene's first pass: wait with it, so that
  // creation keeps to tree order.
  if (now && object.parent_ && object.parent_->awaitingCreation_) {
    layOut(object, true);
    return;
  }
  if (now == object.activeInHierarchy_ && !(now && object.awaitingCreation_)) return;
  object.activeInHierarchy_ = now;
  object.awaitingCreation_ = false;
  if (now) {
    bringUpComponents(object);
    for (size_t i = 0; i < object.children_.size() && object.activeInHierarchy_; ++i)
      refresh(*object.children_[i], true);
  } else {
    for (size_t i = 0; i < object.components_.size(); ++i) {
      Component& c = *object.components_[i];
      disableIfTold(c);
      c.stopAllRoutines();
    }
    for (size_t i = 0; i < object.children_.size(); ++i)
      refresh(*object.children_[i], false);
  }
}

void Lifecycle::layOut(GameObject& root, bool parentActive) {
  root.activeInHierarchy_ = parentActive && root.activeSelf_;
  root.awaitingCreation_ = root.activeInHierarchy_;
  for (auto& child : root.children_)
    layOut(*child, root.activeInHierarchy_);
}

void Lifecycle::createLaidOut(GameObject& root) {
  // Not waiting: inactive, or brought up already by a step that reached it first.
  if (!root.awaitingCreation_) return;
  root.awaitingCreation_ = false;
  bringUpComponents(root);
  for (size_t i = 0; i < root.children_.size() && root.activeInHierarchy_; ++i)
    createLaidOut(*root.children_[i]);
}

void Lifecycle::attached(Component& component) {
  const GameObject& owner = *component.owner_;
  // On an object still waiting for the first pass, it is brought up with its siblings.
  if (owner.activeInHierarchy_ && !owner.awaitingCreation_) bringUp(component);
}

void Lifecycle::setEnabled(Component& component, bool enabled) {
  if (component.enabled_ == enabled) return;
  component.enabled_ = enabled;
  if (!component.owner_ || !component.owner_->activeInHierarchy_ || !component.created_) return;
  if (enabled)
    enableIfDue(component);
  else
    disableIfTold(component);
}

void Lifecycle::startIfDue(Component& component) {
  if (component.started_ || !component.enableDelivered_ || goingAway(component)) return;
  component.started_ = true;
  component.onStart();
}

bool Lifecycle::markForDestroy(Component& component) {
  if (component.destroyPending_) return false;
  component.destroyPending_ = true;
  return true;
}

void Lifecycle::destroyNow(Component& component) {
  disableIfTold(component);
  if (component.created_ && !component.destroyed_) {
    component.destroyed_ = true;
    component.onDestroy();
  }
}

bool Lifecycle::goingAway(const Component& component) {
  if (component.destroyPending_) return true;
  for (const GameObject* o = component.owner_; o; o = o->parent_)
    if (o->destroyPending_) return true;
  return false;
}

void Lifecycle::bringUp(Component& component) {
  GameObject& owner = *component.owner_;
  if (!component.created_) {
    component.created_ = true;
    owner.scene_->componentJoined(component);
    component.onCreate();
  }
  if (owner.activeInHierarchy_) enableIfDue(component);
}

void Lifecycle::enableIfDue(Component& component) {
  if (!component.enabled_ || component.enableDelivered_ || goingAway(component)) return;
  component.enableDelivered_ = true;
  component.onEnable();
  if (!component.started_) component.owner_->scene_->queueStart(component);
}

void Lifecycle::disableIfTold(Component& component) {
  if (!component.enableDelivered_) return;
  component.enableDelivered_ = false;
  component.onDisable();
}

void Lifecycle::bringUpComponents(GameObject& object) {
  for (size_t i = 0; i < object.components_.size() && object.activeInHierarchy_; ++i)
    bringUp(*object.components_[i]);
}

}  // namespace engine
