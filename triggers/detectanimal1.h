#pragma once
// The loading volume of the numbered levels: each animal walked into it stops and is held as a
// child of the volume, and the level's counters move the camera and the controls on to the
// next animal; once the level's animals are all in, the player is back at the wheel and the
// level's destination shows.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "progress/loading_volume.h"

class playerscript;

class detectanimal1 : public LoadingVolume {
 public:
  /// The truck's trigger component: its fields name the cameras, controls and panels.
  engine::Ref<playerscript> _player;
  /// Shown after each load; replaced by the level's destination once all animals are in.
  engine::ObjectRef _nextarrows;
  /// Element n-1 is the destination of numbered level n.
  std::vector<engine::ObjectRef> _nextdestinations;

  void onTriggerEnter(engine::Collider& other) override;
  void _nextpoints();

 private:
  enum class Depth { Parent, Grandparent };
  void load(engine::GameObject& collider, engine::GameObject* animal, Depth depth);
  void checkLoaded();
  void handBackTruck(playerscript& truck);
};
