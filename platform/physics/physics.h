#pragma once
// Physics on the ground plane: rigid bodies, colliders, trigger volumes and contacts.
// The world's x-z plane is the simulation plane; height (y) is kept in the transform but not
// simulated, and bodies turn about the vertical axis only.
//
// Reports, delivered after each fixed step to every component of the collider's object and,
// when the collider sits below the object of its rigid body, to that object's components too
// (disabled components included):
//   onTriggerEnter(other)  a collider started to overlap a trigger volume
//   onTriggerStay(other)   once per fixed step for each collider of another object inside
//   onTriggerExit(other)   the overlap ended (also when either collider is disabled, its
//                          object deactivated or destroyed)
//   onCollisionEnter(c)    two solid colliders first touched
// A pair reports only when at least one side has a rigid body (kinematic or not). Nothing is
// reported for a disabled collider or one on an inactive object.

#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace engine {

class Collider;

/// A body moved by the physics world. Wiring keys: "isKinematic", "mass", "linearDamping",
/// "angularDamping".
class RigidBody : public Component {
 public:
  bool isKinematic = false;
  float mass = 1;
  float linearDamping = 0;
  float angularDamping = 0.05f;

  /// Held still by physics (moved only by code) or not; may switch at any time.
  void setKinematic(bool kinematic);
  /// Moves the body to a world position in the next fixed step (as a kinematic move: the
  /// body sweeps there and touches what is in between).
  void movePosition(Vec3 world);
  void moveRotation(Quat world);
  /// Velocity on the ground plane (y is always 0), in units per second.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  /// Turning speed about the vertical axis, degrees per second (positive turns right).
  float angularVelocity() const;
  void setAngularVelocity(float degreesPerSecond);
  /// Pushes the body with a force in world units (newtons) at its centre, for this step.
  void addForce(Vec3 force);
  /// Turns the body with a torque about the vertical axis (positive turns right).
  void addTorque(float torque);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // Engine side.
  void* body() const { return body_; }

 private:
  friend class PhysicsWorld;
  void* body_ = nullptr;
};

/// Base of every collider. Wiring keys: "isTrigger", "center".
class Collider : public Component {
 public:
  bool isTrigger = false;
  /// Offset of the shape from the object's origin, in the object's own frame.
  Vec3 center{};

  /// The rigid body this collider moves with (on its object or an ancestor), or nullptr.
  RigidBody* attachedRigidBody() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsWorld;
};

/// A box; "size" is its extent (x and z count on the ground plane).
class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
};

/// A circle on the ground plane (a sphere or upright capsule seen from above); "radius".
class CircleCollider : public Collider {
 public:
  float radius = 0.5f;
};

/// A mesh seen from above: its convex outline on the ground plane. "outline" lists the
/// outline's points (x, z in the object's frame; y ignored); when it is empty, the outline of
/// "mesh" is used, and a box of "size" when neither is given.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> outline;
  Mesh mesh;
  Vec3 size{1, 1, 1};
};

/// A contact report.
struct Collision {
  /// The other collider and its object.
  Collider* collider = nullptr;
  GameObject& gameObject() const { return collider->gameObject(); }
  /// The other side's rigid body, if it has one.
  RigidBody* rigidBody = nullptr;
  /// A contact point in world space.
  Vec3 point{};
  /// Velocity of the other side relative to this one, at first contact.
  Vec3 relativeVelocity{};
};

/// The physics world of one engine; steps in the engine's fixed step.
class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  int order() const override { return -100; }
  void fixedStep(float dt) override;
  void sceneEnding(Scene& scene) override;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace engine
