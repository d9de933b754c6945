#pragma once
// The cow mode's mission script: brings a cow and a buffalo from the animal market to the
// landlord's city farm, and the buffalo on to the next farm (the levels are in herd_levels.h;
// the wiring all herd scripts share is in herd_script.h).

#include "missions/herd_script.h"

class CowManager : public missions::HerdScript {
 public:
  engine::Ref<engine::FollowCamera> _targetSheep;
  engine::ObjectRef _1stlevelcow;
  /// Walked into the truck in level 2.
  engine::ObjectRef _2ndlevelcow;
  /// The animals standing in the truck; each walks with the mesh collider at child 0 of child 0.
  engine::ObjectRef _truckcow1;
  engine::ObjectRef _truckcow2;
  engine::ObjectRef arrowlevel4;
  engine::ObjectRef arrowlevel5;

 protected:
  OwnFields own() const override;
  const missions::HerdMode& mode() const override;
};
