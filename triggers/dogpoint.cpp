#include "triggers/dogpoint.h"

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/physics/physics.h"
#include "triggers/ArrowTarget.h"

namespace {

void setActive(const engine::ObjectRef& object, bool active) {
  if (engine::GameObject* o = object.get()) o->setActive(active);
}

}  // namespace

void dogpoint::onTriggerEnter(engine::Collider& other) {
  engine::GameObject& collider = other.gameObject();
  if (!collider.compareTag("animal")) return;
  setActive(vxccam, true);
  if (engine::GameObject* truck = wired(_player, "_player")) {
    if (auto* body = truck->getComponent<engine::RigidBody>())
      body->setKinematic(false);
    else
      engine().log().error(kindName() + " on " + gameObject().path() + ": _player " +
                           truck->path() + " has no RigidBody to release");
  }
  if (engine::GameObject* dog = collider.parent()) dog->setActive(false);
  setActive(animalcontrols, false);
  setActive(truckcontrols, true);
  if (ArrowTarget* arrow = wired(_target, "_target")) arrow->_target = nexttargert;
  setActive(truckdog, true);
  setActive(back1, true);
  setActive(back2, false);
  setActive(maincam, false);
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
