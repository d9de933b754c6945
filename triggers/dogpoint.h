#pragma once
// The dog mode's pickup point: when the dog walks in, it is put into the truck and the player
// goes back to driving, with the guide arrow on the next place to drive to. It picks up once.

#include "platform/core/component.h"
#include "platform/core/handle.h"

class ArrowTarget;

class dogpoint : public engine::Component {
 public:
  /// On-screen controls for walking the dog.
  engine::ObjectRef animalcontrols;
  /// On-screen controls for driving.
  engine::ObjectRef truckcontrols;
  /// The next place to drive to.
  engine::ObjectRef nexttargert;
  /// The dog standing in the truck.
  engine::ObjectRef truckdog;
  engine::ObjectRef back1;
  engine::ObjectRef back2;
  /// The guide arrow.
  engine::Ref<ArrowTarget> _target;
  engine::ObjectRef vxccam;
  engine::ObjectRef maincam;
  /// The truck; carries a rigid body.
  engine::ObjectRef _player;

  void onTriggerEnter(engine::Collider& other) override;
};
