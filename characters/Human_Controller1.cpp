/*
 * Turns stick, key and flag input into rigid body movement, cross-fades and sound, once per fixed
 * step. Each step first settles the animal's height, then tests backward, forward, left turn and
 * right turn independently, so several can act in the same step. Sibling components are looked up
 * again at each use, and a missing one drops only its own part: without a rigid body the animal
 * still turns. The up action and the kick set `checksound`, which the next forward step with a
 * sound source consumes, and each starts a routine that later returns to idle and switches the
 * source off.
 */
#include "characters/Human_Controller1.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/steering.h"
#include "platform/physics/walkable_surface.h"

using engine::Key;

namespace {
// The stick counts as pushed sideways only beyond this, compared in double precision so that
// a single-precision -0.8 already turns.
constexpr double kTurnThreshold = 0.8;
}  // namespace

// Overwrites all three references, so a value they held before does not survive.
void Human_Controller1::takeSiblings() {
  engine::GameObject& self = gameObject();
  Person.reset(self.getComponent<engine::Animation>());
  rb.reset(self.getComponent<engine::RigidBody>());
  _audiosource.reset(self.getComponent<engine::AudioSource>());
}

// The buttons may call a walker that has been disabled since the scene loaded and so never
// started; it finds its siblings at creation already so that they still work.
void Human_Controller1::onCreate() {
  takeSiblings();
}

// Looks again at the start, replacing whatever was found at creation.
void Human_Controller1::onStart() {
  takeSiblings();
}

// One let out of the truck stands on the bed where it was and walks down the ramp; one put
// down a little above or below the ground (a scene's rounding) settles onto it.
void Human_Controller1::standOnFooting(const engine::WalkableGround& ground) {
  engine::GameObject& self = gameObject();
  engine::Vec3 at = self.position();
  // The animal's own height is the reference for the search, and `blocked` is not consulted here,
  // since nothing is being walked into.
  const engine::Footing footing = ground.footingAt(at, at.y);
  // An exact match skips the write, so an animal already at the right height is not repositioned
  // on every step.
  if (at.y == footing.height) return;
  at.y = footing.height;
  self.setPosition(at);
}

void Human_Controller1::walkBy(const engine::WalkableGround& ground, engine::Vec3 delta) {
  engine::RigidBody* body = wired(rb);
  if (!body) return;
  const engine::Vec3 from = gameObject().position();
  engine::Vec3 to = from + delta;
  // Looks under the target point but measures from the present height, which is what makes a
  // surface too high to step onto count as blocked. A blocked step is dropped whole; there is no
  // sliding along the edge.
  const engine::Footing footing = ground.footingAt(to, from.y);
  if (footing.blocked) return;
  // Replaces any vertical part of `delta`, such as one from a tilted forward vector.
  to.y = footing.height;
  body->movePosition(to);
}

// Settles the height as soon as the walker is enabled, without waiting for a fixed step.
void Human_Controller1::onEnable() {
  standOnFooting(engine().system<engine::WalkableGround>());
}

// Held input asks for the same clip again on every fixed step, so this is called repeatedly while
// walking.
void Human_Controller1::fade(const char* clip) {
  if (engine::Animation* anim = wired(Person)) anim->crossFade(clip, kFade);
}

void Human_Controller1::onFrame() {
  // Collisions may tip the animal; it keeps only its heading.
  engine::GameObject& self = gameObject();
  float yaw = self.eulerAngles().y;
  self.setEulerAngles({0, yaw, 0});
}

void Human_Controller1::onFixedStep() {
  engine::Engine& e = engine();
  engine::Input& input = e.system<engine::Input>();
  const float dt = e.time().fixedDeltaTime();
  const float vertical = input.axis("Vertical");
  // Widened for the threshold test: -0.8f becomes about -0.80000001, which is below -0.8 and so
  // turns.
  const double horizontal = static_cast<double>(input.axis("Horizontal"));
  engine::GameObject& self = gameObject();
  engine::AudioSource* source = wired(_audiosource);
  const engine::WalkableGround& ground = e.system<engine::WalkableGround>();
  standOnFooting(ground);

  if (vertical < 0 || backward) {
    // At a `moveSpeed` of 4 and a step of 0.02 s this is 0.08 units backwards.
    walkBy(ground, self.forward() * -(moveSpeed * dt));
    fade("Walk");
    if (source) {
      // Not restarted: whether enabling starts the loop is the source's own setting.
      source->setEnabled(true);
      source->setClip(walk);
      source->pitch = 0.5f;
      source->loop = true;
    }
  }
  if (vertical > 0 || forward) {
    walkBy(ground, self.forward() * (moveSpeed * dt));
    if (source) {
      source->setEnabled(true);
      source->setClip(walk);
      // The first forward step after an up action or a kick restarts the loop; clearing the flag
      // keeps later steps from restarting it each time. Backward steps leave the flag alone.
      if (checksound) {
        checksound = false;
        source->play();
      }
      source->pitch = 0.5f;
      source->loop = true;
    }
    fade("Walk");
  }
  if (horizontal < -kTurnThreshold || input.keyDown(Key::A) || right) {
    // Negative turns left. At a `turnSpeed` of 150 and a step of 0.02 s it is 3 degrees.
    self.rotateAboutUp(-turnSpeed * dt);
    fade("Walk");
  }
  if (horizontal > kTurnThreshold || input.keyDown(Key::D) || left) {
    self.rotateAboutUp(turnSpeed * dt);
    fade("Walk");
  }
}

void Human_Controller1::_downstate() {
  fade("Up");
  engine::AudioSource* source = wired(_audiosource);
  // Ends the footstep loop before the source is given the new clip.
  if (source) source->stop();
  engine().log().info("work");
  if (source) {
    source->setEnabled(true);
    source->setClip(_up);
    source->pitch = 1.0f;
    source->playOneShot(_up);
    source->loop = false;
  }
  checksound = true;
  startRoutine(wait());
}

void Human_Controller1::up() {
  fade("Idle");
  if (engine::AudioSource* source = wired(_audiosource)) source->setEnabled(false);
}

void Human_Controller1::Kick() {
  fade("Kick");
  checksound = true;
  if (engine::AudioSource* source = wired(_audiosource)) {
    source->setEnabled(true);
    source->setClip(kick);
    source->pitch = 1.0f;
    source->playOneShot(kick);
    source->loop = false;
  }
  startRoutine(wait1());
}

// The source is looked up after the wait rather than carried across it, because it may have gone
// in the meantime.
engine::Routine Human_Controller1::wait() {
  co_await engine::waitSeconds(kUpSeconds);
  fade("Idle");
  if (engine::AudioSource* source = wired(_audiosource)) source->setEnabled(false);
}

engine::Routine Human_Controller1::wait1() {
  co_await engine::waitSeconds(kKickSeconds);
  if (engine::AudioSource* source = wired(_audiosource)) source->setEnabled(false);
  fade("Idle");
}

// The strings are the names under which fields and operations are registered, so a member can be
// renamed in C++ only if its string stays as it is.
RC_REGISTER_COMPONENT(Human_Controller1, [](auto& k) {
  k.field("moveSpeed", &Human_Controller1::moveSpeed);
  k.field("turnSpeed", &Human_Controller1::turnSpeed);
  k.field("forward", &Human_Controller1::forward);
  k.field("backward", &Human_Controller1::backward);
  k.field("left", &Human_Controller1::left);
  k.field("right", &Human_Controller1::right);
  k.field("stop", &Human_Controller1::stop);
  k.field("axis", &Human_Controller1::axis);
  k.field("countgifts", &Human_Controller1::countgifts);
  k.field("Person", &Human_Controller1::Person);
  k.field("rb", &Human_Controller1::rb);
  k.field("_audiosource", &Human_Controller1::_audiosource);
  k.field("checksound", &Human_Controller1::checksound);
  k.field("walk", &Human_Controller1::walk);
  k.field("_up", &Human_Controller1::_up);
  k.field("kick", &Human_Controller1::kick);
  k.operation("_downstate", &Human_Controller1::_downstate);
  k.operation("up", &Human_Controller1::up);
  k.operation("Kick", &Human_Controller1::Kick);
});

// The constant exists only so that the call runs during static initialisation; nothing reads it.
// The string has to match the registered component name.
[[maybe_unused]] static const bool kWalkerKind = engine::registerWalkerKind("Human_Controller1");
