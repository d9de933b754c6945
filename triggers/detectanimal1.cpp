/*
 * Takes each animal that enters, stops it and parents it to the volume, then compares
 * GameManager's static counters to see whether the load is complete. While animals are still
 * missing, `percount` moves on by one; at the total, the truck is handed back and the level's
 * destination replaces `_nextarrows`. Either way `_nextarrows` is shown last.
 */
#include "triggers/detectanimal1.h"

#include <string>

#include "characters/Human_Controller1.h"
#include "platform/anim/animation.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "progress/GameManager.h"
#include "triggers/playerscript.h"
#include "triggers/wired_switches.h"

void detectanimal1::onTriggerEnter(engine::Collider& other) {
  engine::GameObject& collider = other.gameObject();
  // The first test retags what it loads, so the second never sees the same collider.
  if (collider.compareTag("animal")) load(collider, collider.parent(), Depth::Parent);
  // Here the animal is two levels above its collider, against one level for "animal"; a missing
  // parent gives null, which load() reports.
  if (collider.compareTag("animal1")) {
    engine::GameObject* parent = collider.parent();
    load(collider, parent ? parent->parent() : nullptr, Depth::Grandparent);
  }
}

void detectanimal1::load(engine::GameObject& collider, engine::GameObject* animal, Depth depth) {
  if (auto* marker = gameObject().getComponent<engine::MeshRenderer>()) marker->setEnabled(false);
  // Without its tag the collider fails both tests on a later entry, so one animal is not counted
  // twice.
  collider.setTag("Untagged");
  if (depth == Depth::Grandparent) ++GameManager::count;
  if (auto* mesh = collider.getComponent<engine::MeshCollider>()) mesh->setEnabled(false);
  // Only the holding steps are skipped for a missing animal; it still counts, so the level can
  // reach its total.
  if (!animal) {
    engine().log().error(kindName() + " on " + gameObject().path() + ": the animal collider " +
                         collider.path() + " has no animal above it to load");
  } else {
    animal->setParent(&gameObject());
    if (auto* walker = animal->getComponent<Human_Controller1>()) walker->setEnabled(false);
    if (auto* clips = animal->getComponent<engine::Animation>()) clips->crossFade("Idle");
    // A kinematic body is no longer moved by forces or gravity, so the animal keeps its place
    // under the volume.
    if (auto* body = animal->getComponent<engine::RigidBody>()) body->setKinematic(true);
  }
  if (depth == Depth::Parent) ++GameManager::count;
  checkLoaded();
}

void detectanimal1::checkLoaded() {
  // With a total of 2, the first load makes the count 1 and raises `percount`; the second makes it
  // 2 and hands the truck back. Both depths raise the count before this test.
  if (GameManager::count == GameManager::totalcount) {
    if (playerscript* truck = wired(_player)) handBackTruck(*truck);
    _nextpoints();
  } else {
    ++GameManager::percount;
  }
  // This has to follow _nextpoints(), which may just have put the destination in this field.
  triggers::show(*this, _nextarrows);
  engine().log().info(std::to_string(GameManager::count));
}

// The truck's own component is passed to show and hide because the fields are wired on it, not on
// this volume.
void detectanimal1::handBackTruck(playerscript& truck) {
  triggers::show(truck, truck._vxcCam);
  triggers::hide(truck, truck.maincam);
  triggers::hide(truck, truck._back);
  triggers::hide(truck, truck.animalcontroller);
  triggers::show(truck, truck.truckcontrol);
  if (auto* body = truck.gameObject().getComponent<engine::RigidBody>()) body->setKinematic(false);
}

void detectanimal1::_nextpoints() {
  const int32_t level = engine().settings().getInt("LeveNo");
  // Outside the numbered levels `_nextarrows` keeps its earlier wiring; inside them, level 1 reads
  // element 0.
  if (level < GameManager::kFirstLevel || level > GameManager::kLastLevel) return;
  const auto index = static_cast<size_t>(level - 1);
  if (index < _nextdestinations.size())
    _nextarrows = _nextdestinations[index];
  else
    engine().log().error(kindName() + " on " + gameObject().path() +
                         ": _nextdestinations has no element " + std::to_string(index) +
                         " for level " + std::to_string(level));
}

RC_REGISTER_COMPONENT(detectanimal1, [](auto& k) {
  k.field("_player", &detectanimal1::_player);
  k.field("_nextarrows", &detectanimal1::_nextarrows);
  k.field("_nextdestinations", &detectanimal1::_nextdestinations);
});
