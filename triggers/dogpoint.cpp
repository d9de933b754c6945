/*
 * Switches the player from walking the dog to driving when a collider tagged "animal" enters. One
 * pass frees the truck's body, swaps the walking dog for the one in the truck, exchanges controls
 * and cameras, and gives the arrow its next target. The volume then deactivates itself.
 */
#include "triggers/dogpoint.h"

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "triggers/ArrowTarget.h"
#include "triggers/wired_switches.h"

using triggers::hide;
using triggers::show;

void dogpoint::onTriggerEnter(engine::Collider& other) {
  engine::GameObject& collider = other.gameObject();
  if (!collider.compareTag("animal")) return;
  show(*this, vxccam);
  if (engine::GameObject* truck = wired(_player)) {
    // A kinematic truck would not answer to driving forces, so a missing body is logged, while the
    // rest of the switch still runs.
    if (auto* body = truck->getComponent<engine::RigidBody>())
      body->setKinematic(false);
    else
      engine().log().error(kindName() + " on " + gameObject().path() + ": _player " +
                           truck->path() + " has no RigidBody to release");
  }
  // The tag is on the dog's collider; hiding its parent takes the whole walking dog away.
  if (engine::GameObject* dog = collider.parent()) dog->setActive(false);
  hide(*this, animalcontrols);
  show(*this, truckcontrols);
  // Both are asked for, so a scene missing both hears of both.
  ArrowTarget* arrow = wired(_target);
  engine::GameObject* next = wired(nexttargert);
  // If either one is missing, the arrow keeps the target it had.
  if (arrow && next) arrow->_target = next;
  show(*this, truckdog);
  show(*this, back1);
  hide(*this, back2);
  hide(*this, maincam);
  // Once: the volume switches itself off.
  gameObject().setActive(false);
}

RC_REGISTER_COMPONENT(dogpoint, [](auto& k) {
  k.field("animalcontrols", &dogpoint::animalcontrols);
  k.field("truckcontrols", &dogpoint::truckcontrols);
  k.field("nexttargert", &dogpoint::nexttargert);
  k.field("truckdog", &dogpoint::truckdog);
  k.field("back1", &dogpoint::back1);
  k.field("back2", &dogpoint::back2);
  k.field("_target", &dogpoint::_target);
  k.field("vxccam", &dogpoint::vxccam);
  k.field("maincam", &dogpoint::maincam);
  k.field("_player", &dogpoint::_player);
});
