#include "missions/herd_levels.h"

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "triggers/wired_switches.h"

namespace missions {

using triggers::hide;
using triggers::show;

std::optional<int32_t> enterHerdLevel(engine::Component& script, const HerdFields& f,
                                      const HerdMode& mode) {
  script.engine().time().setTimeScale(1);
  std::optional<int32_t> level = storedLevel(script, mode.animal.levelKey);
  if (!level || !enterLevel(script, f.levels, f.player, *level)) return std::nullopt;
  return level;
}

namespace {

void brief(const engine::Component& script, const HerdFields& f, const LevelBrief& b) {
  showText(script, f.type, b.text);
  writeTimeLimit(script, f.time, b);
}

// At the wheel, off to fetch the animals.
void level1(engine::Component& s, const HerdFields& f, const HerdMode& m) {
  brief(s, f, m.animal.levels[0]);
  pointArrow(s, f.arrow, f.arrowTargets, 0);
  f.anim = f.firstLevelAnimal;
}

// On foot: the second animal walks into the truck, where the first already stands.
void level2(engine::Component& s, const HerdFields& f, const HerdMode& m) {
  hide(s, f.backk);
  show(s, f.secondTruckPosition);
  show(s, f.truckAnimal1);
  followTarget(s, f.followCamera, f.secondLevelAnimal);
  showFollowCamera(s, f.followCamera);
  setTruckScriptEnabled(s, f.player, false);
  setKinematic(s, f.player, true);
  f.anim = f.secondLevelAnimal;
  brief(s, f, m.animal.levels[1]);
  hideArrow(s, f.arrow);
  hide(s, f.vehicleCamera);
  show(s, f.walkingControls);
  hide(s, f.drivingControls);
  enableWalker(s, f.secondLevelAnimal);
  s.invoke("waitforback", kHerdBackDelay);
}

// At the wheel with both animals loaded; the action buttons keep the scene's animal.
void level3(engine::Component& s, const HerdFields& f, const HerdMode& m) {
  show(s, f.truckAnimal1);
  show(s, f.truckAnimal2);
  brief(s, f, m.animal.levels[2]);
  pointArrow(s, f.arrow, f.arrowTargets, 1);
  setTruckScriptEnabled(s, f.player, false);
}

// Lets a truck animal out to walk: it stays where it stood in the bed and walks down the ramp.
void release(engine::Component& s, const engine::ObjectRef& animal, const HerdMode& m) {
  detach(s, animal);
  enableColliderAt(s, animal, m.colliderPath);
  enableWalker(s, animal);
  setKinematic(s, animal, false);
}

// On foot: the first animal walks out of the truck into the farm or cage.
void level4(engine::Component& s, const HerdFields& f, const HerdMode& m) {
  hide(s, f.backk);
  show(s, f.level4Arrow);
  followTarget(s, f.followCamera, f.truckAnimal1);
  f.anim = f.truckAnimal1;
  showFollowCamera(s, f.followCamera);
  hide(s, f.drivingControls);
  show(s, f.walkingControls);
  show(s, f.truckAnimal1);
  show(s, f.truckAnimal2);
  release(s, f.truckAnimal1, m);
  setTruckScriptEnabled(s, f.player, false);
  brief(s, f, m.animal.levels[3]);
  hideArrow(s, f.arrow);
  hide(s, f.drivingControls);
  show(s, f.walkingControls);
  s.invoke("waitforback", kHerdBackDelay);
  setKinematic(s, f.player, true);
  hide(s, f.vehicleCamera);
}

// On foot: the second animal follows the first. The first is left as the scene has it.
void level5OnFoot(engine::Component& s, const HerdFields& f, const HerdMode& m) {
  hide(s, f.backk);
  show(s, f.level5Arrow);
  followTarget(s, f.followCamera, f.truckAnimal2);
  f.anim = f.truckAnimal2;
  showFollowCamera(s, f.followCamera);
  hide(s, f.drivingControls);
  show(s, f.walkingControls);
  show(s, f.truckAnimal2);
  release(s, f.truckAnimal2, m);
  setTruckScriptEnabled(s, f.player, false);
  brief(s, f, m.animal.levels[4]);
  hideArrow(s, f.arrow);
  s.invoke("waitforback", kHerdBackDelay);
  setKinematic(s, f.player, true);
  hide(s, f.vehicleCamera);
}

// At the wheel with the second animal aboard; the truck's parking lets it out at the next
// farm. The follow camera is aimed at it for then, but not shown yet, and the controls,
// cameras and truck stay as the scene lays them out.
void level5AtTheWheel(engine::Component& s, const HerdFields& f, const HerdMode& m) {
  show(s, f.level5Arrow);
  pointArrow(s, f.arrow, f.arrowTargets, 2);
  followTarget(s, f.followCamera, f.truckAnimal2);
  f.anim = f.truckAnimal2;
  show(s, f.truckAnimal2);
  brief(s, f, m.animal.levels[4]);
}

}  // namespace

void runHerdLevel(engine::Component& script, const HerdFields& fields, const HerdMode& mode,
                  int32_t level) {
  switch (level) {
    case 1:
      level1(script, fields, mode);
      break;
    case 2:
      level2(script, fields, mode);
      break;
    case 3:
      level3(script, fields, mode);
      break;
    case 4:
      level4(script, fields, mode);
      break;
    case 5:
      if (mode.drivesToLevelFive)
        level5AtTheWheel(script, fields, mode);
      else
        level5OnFoot(script, fields, mode);
      break;
    default:
      break;
  }
}

}  // namespace missions
