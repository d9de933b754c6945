/*
 * Walks and turns a character from two sources at once: the input axes and keys, and direction
 * flags set by the registered operations. An operation only records which way to go, and
 * onFixedStep applies the flags at each physics step until _upstate clears them. Movement goes
 * through the RigidBody and turning through the object itself, while the Animator's "walk" and
 * "back" parameters follow along. Both siblings are looked up again at creation and at start.
 */
#include "characters/Human_Controller.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/steering.h"

using engine::Key;

// Replaces whatever the two references held, and leaves them empty when the object has no such
// component.
void Human_Controller::takeSiblings() {
  Person.reset(gameObject().getComponent<engine::Animator>());
  rb.reset(gameObject().getComponent<engine::RigidBody>());
}

// The buttons may be pressed before the first frame (or on a walker disabled since the scene
// loaded); the siblings are known from creation on.
void Human_Controller::onCreate() {
  takeSiblings();
}

void Human_Controller::onStart() {
  takeSiblings();
}

// Does nothing without an Animator, so callers needn't check.
void Human_Controller::setParameter(const char* name, bool value) {
  if (engine::Animator* animator = wired(Person)) animator->setBool(name, value);
}

void Human_Controller::onFixedStep() {
  engine::Engine& e = engine();
  engine::Input& input = e.system<engine::Input>();
  // Speeds are per second; the step's length scales them to one step.
  const float dt = e.time().fixedDeltaTime();
  const float vertical = input.axis("Vertical");
  const float horizontal = input.axis("Horizontal");
  engine::GameObject& self = gameObject();

  // These branches are not exclusive. When the axis and a flag disagree, both moves are issued and
  // the later branch sets the parameters.
  if (vertical < 0 || backward) {
    if (engine::RigidBody* body = wired(rb))
      body->movePosition(self.position() - self.forward() * moveSpeed * dt);
    setParameter("back", true);
    setParameter("walk", false);
  }
  if (vertical > 0 || forward) {
    if (engine::RigidBody* body = wired(rb))
      body->movePosition(self.position() + self.forward() * moveSpeed * dt);
    setParameter("back", false);
    setParameter("walk", true);
  }
  if (horizontal < 0 || input.keyDown(Key::A) || right) {
    self.rotateAboutUp(-turnSpeed * dt);
    setParameter("walk", true);
  }
  if (horizontal > 0 || input.keyDown(Key::D) || left) {
    self.rotateAboutUp(turnSpeed * dt);
    setParameter("walk", true);
  }
  // Runs last, so it has the final word on both parameters over the branches above.
  if (vertical == 0 && input.axis("run") <= 0) {
    setParameter("back", false);
    setParameter("walk", false);
  }
}

// Leaves the turning flags alone, so walking and turning can be combined. Here "walk" is left to
// onFixedStep.
void Human_Controller::_forwad() {
  forward = true;
  backward = false;
  stop = true;
}

void Human_Controller::_backward() {
  forward = false;
  backward = true;
  setParameter("walk", true);
  stop = true;
}

void Human_Controller::_left() {
  left = true;
  right = false;
  setParameter("walk", true);
  stop = true;
}

void Human_Controller::_right() {
  left = false;
  right = true;
  setParameter("walk", true);
  stop = true;
}

// Clears all four directions together, whichever one was being held.
void Human_Controller::_upstate() {
  setParameter("walk", false);
  setParameter("back", false);
  stop = false;
  forward = backward = left = right = false;
}

// Fields and operations are registered under these strings, so a renamed member should keep its
// string, odd spelling included.
RC_REGISTER_COMPONENT(Human_Controller, [](auto& k) {
  k.field("moveSpeed", &Human_Controller::moveSpeed);
  k.field("turnSpeed", &Human_Controller::turnSpeed);
  k.field("forward", &Human_Controller::forward);
  k.field("backward", &Human_Controller::backward);
  k.field("left", &Human_Controller::left);
  k.field("right", &Human_Controller::right);
  k.field("stop", &Human_Controller::stop);
  k.field("axis", &Human_Controller::axis);
  k.field("countgifts", &Human_Controller::countgifts);
  k.field("Person", &Human_Controller::Person);
  k.field("rb", &Human_Controller::rb);
  k.operation("_forwad", &Human_Controller::_forwad);
  k.operation("_backward", &Human_Controller::_backward);
  k.operation("_left", &Human_Controller::_left);
  k.operation("_right", &Human_Controller::_right);
  k.operation("_upstate", &Human_Controller::_upstate);
});

// The constant exists for its initializer, which registers the kind before main's work begins; its
// value is not read.
[[maybe_unused]] static const bool kWalkerKind = engine::registerWalkerKind("Human_Controller");
