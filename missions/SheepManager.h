#pragma once
// The sheep mode's mission script: brings two sheep from the animal market to the landlord's
// farm (the levels are in herd_levels.h; the wiring all herd scripts share is in
// herd_script.h).

#include "missions/herd_script.h"

class SheepManager : public missions::HerdScript {
 public:
  engine::Ref<engine::FollowCamera> _targetSheep;
  engine::ObjectRef _1stlevelsheep;
  /// Walked into the truck in level 2.
  engine::ObjectRef _2ndlevelsheep;
  /// The animals standing in the truck; each walks with the mesh collider at child 1.
  engine::ObjectRef _trucksheep1;
  engine::ObjectRef _trucksheep2;
  engine::ObjectRef sheeparrowlevel4;
  engine::ObjectRef sheeparrowlevel5;

 protected:
  OwnFields own() const override;
  const missions::HerdMode& mode() const override;
};
