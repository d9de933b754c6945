#pragma once
// The deer mode's mission script: brings two deer from the jungle to the zoo's cage (the
// levels are in herd_levels.h; the wiring all herd scripts share is in herd_script.h).

#include "missions/herd_script.h"

class DeerManager : public missions::HerdScript {
 public:
  engine::Ref<engine::FollowCamera> _targetDeer;
  engine::ObjectRef _1stlevelDeer;
  /// Walked into the truck in level 2.
  engine::ObjectRef _2ndlevelDeer;
  /// The animals standing in the truck; each walks with the mesh collider at child 0.
  engine::ObjectRef _truckDeer1;
  engine::ObjectRef _truckDeer2;
  engine::ObjectRef arrowlevel4;
  engine::ObjectRef arrowlevel5;

 protected:
  OwnFields own() const override;
  const missions::HerdMode& mode() const override;
};
