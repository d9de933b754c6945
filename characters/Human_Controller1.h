#pragma once
// The animal walker: the player walks a horse, lion, sheep, cow, deer or dog on foot with the
// on-screen stick ("Vertical" moves it along its facing, "Horizontal" beyond 0.8 turns it;
// the keys A and D turn it in the frame they go down), standing on what is under it: the ground,
// or a walkable surface such as the truck's ramp and bed (walkable_surface.h). It cross-fades the
// animal's clips and plays a looping footstep while it moves; the mission scripts' buttons play its
// up action and its kick, or return it to idle. Disabling the component stops the walking; the
// three button operations keep working.

#include <cstdint>

#include "platform/anim/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/physics/physics.h"
#include "platform/physics/walkable_surface.h"
#include "platform/time/routine.h"

class Human_Controller1 : public engine::Component {
 public:
  /// Units per second along the facing.
  float moveSpeed = 0;
  /// Degrees per second.
  float turnSpeed = 0;
  // Held direction flags. Nothing in the game sets them; the stick and the keys steer.
  bool forward = false;
  bool backward = false;
  bool left = false;   // takes part in the right turn
  bool right = false;  // takes part in the left turn
  // Kept for the scenes that carry them; the walker does not read them.
  bool stop = false;
  float axis = 0;
  int32_t countgifts = 0;
  // Sibling components, taken from this object before the first frame.
  engine::Ref<engine::Animation> Person;
  engine::Ref<engine::RigidBody> rb;
  engine::Ref<engine::AudioSource> _audiosource;
  /// Set by the up action and the kick: the next forward step restarts the footstep loop.
  bool checksound = false;
  engine::AudioClip walk;
  engine::AudioClip _up;
  engine::AudioClip kick;

  /// Length of every cross-fade the walker asks for, in seconds.
  static constexpr float kFade = 0.3f;
  /// How long the up action and the kick last before the animal returns to idle (game time).
  static constexpr float kUpSeconds = 2.7f;
  static constexpr float kKickSeconds = 1.0f;

  void onCreate() override;
  void onEnable() override;
  void onStart() override;
  void onFrame() override;
  void onFixedStep() override;

  /// The up action: clip "Up" with the `_up` sound, idle again after 2.7 s of game time.
  void _downstate();
  /// Back to idle at once, silent.
  void up();
  /// The kick: clip "Kick" with the `kick` sound, idle again after 1 s of game time.
  void Kick();

 private:
  void takeSiblings();
  /// Keeps the animal's feet on what is under it where it stands.
  void standOnFooting(const engine::WalkableGround& ground);
  /// Walks the animal by `delta` on the ground plane, up or down to what is there; a surface
  /// higher than a step (the bed seen from the side) stops it.
  void walkBy(const engine::WalkableGround& ground, engine::Vec3 delta);
  void fade(const char* clip);
  engine::Routine wait();
  engine::Routine wait1();
};
