#pragma once
// Poses an animal's model by the clips its Animation plays. Each of the four clips the
// animals have is a simple pose made from its clip time:
//
//   "Idle"  a slow breath: the body rises and falls a little;
//   "Walk"  the legs swing about their hips in diagonal pairs, and the body dips as they
//           reach out, so that the hooves stay on the ground;
//   "Up"    the body pitches up about the hind hips onto upright hind legs, and the forelegs
//           reach forward and paw the air;
//   "Kick"  the body tips forward about the front hips and the hind legs kick back, once.
//
// The clips' weights blend the poses, so a cross-fade moves smoothly from one to the next;
// with nothing playing the model stands at rest. Clip times are scaled time, so a pose stands
// still while the game is paused. A clip of any other name poses nothing.
//
// The legs are children of the body, the model's root, each placed at its hip; they turn
// about their own X axis (a positive turn swings the foot backward). Rest placements are
// taken before the first frame. Poses are applied in the late step, after the clips have
// been asked for and advanced; disabling the component puts the model back at rest.

#include <array>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace engine {

class Animation;

/// Wiring keys: "body", "legFL", "legFR", "legBL", "legBR", "stride", "swing", "rear",
/// "kick". The Animation is the one on the same object.
class ClipPose : public Component {
 public:
  /// The model's root: it bobs and pitches, carrying the legs.
  ObjectRef body;
  ObjectRef legFL;
  ObjectRef legFR;
  ObjectRef legBL;
  ObjectRef legBR;
  /// Seconds of one walking stride: each leg swings forward and back once.
  float stride = 0.8f;
  /// Degrees each leg swings either way of upright in "Walk".
  float swing = 24;
  /// Degrees the body pitches up onto its hind legs in "Up".
  float rear = 40;
  /// Degrees the hind legs kick back in "Kick".
  float kick = 60;

  void onStart() override;
  void onLateFrame() override;
  void onDisable() override;

 private:
  // The body's offset and pitch (degrees, positive tips the nose down) in the model's own
  // frame, and each leg's turn, FL, FR, BL, BR.
  struct Pose {
    Vec3 offset{};
    float pitch = 0;
    std::array<float, 4> legs{};
  };
  struct Placement {
    Vec3 position{};
    Quat rotation{};
  };
  std::array<ObjectRef*, 4> legRefs() { return {&legFL, &legFR, &legBL, &legBR}; }
  Pose poseOf(std::string_view clip, float seconds) const;
  /// The body's offset when it pitches by `degrees` about `pivot` (model frame).
  static Vec3 pitchAbout(Vec3 pivot, float degrees);
  void apply(const Pose& pose);

  Ref<Animation> clips_;
  Placement bodyRest_;
  std::array<Placement, 4> legRest_{};
  // The hips in the model's frame: how far forward the front and hind pairs stand, how high.
  float frontHipZ_ = 0;
  float backHipZ_ = 0;
  float hipHeight_ = 0;
  bool ready_ = false;
};

}  // namespace engine
