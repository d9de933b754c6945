#pragma once
// The button-steered walker: a character on foot, moved and turned like the animal walker but
// driving an animation state machine through its "walk" and "back" parameters. Besides the
// stick ("Vertical", "Horizontal", "run") and the keys A and D, five on-screen arrow buttons
// steer it; their flags latch until the release button's `_upstate`. Note that `_left` sets
// the flag of the right turn and `_right` the one of the left turn, as the scenes expect.

#include <cstdint>

#include "platform/anim/animation.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/physics/physics.h"

class Human_Controller : public engine::Component {
 public:
  /// Units per second along the facing.
  float moveSpeed = 0;
  /// Degrees per second.
  float turnSpeed = 0;
  bool forward = false;   // latched by _forwad
  bool backward = false;  // latched by _backward
  bool left = false;      // latched by _left; turns right
  bool right = false;     // latched by _right; turns left
  /// Set by the four press buttons, cleared by _upstate; nothing reads it.
  bool stop = false;
  // Kept for the scenes that carry them; the walker does not read them.
  float axis = 0;
  int32_t countgifts = 0;
  // Sibling components, taken from this object before the first frame.
  engine::Ref<engine::Animator> Person;
  engine::Ref<engine::RigidBody> rb;

  void onCreate() override;
  void onStart() override;
  void onFixedStep() override;

  void _forwad();
  void _backward();
  void _left();
  void _right();
  /// Releases every direction and sets both animation parameters to false.
  void _upstate();

 private:
  void takeSiblings();
  void setParameter(const char* name, bool value);
};
