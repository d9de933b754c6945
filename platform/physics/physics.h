#pragma once
// Physics on the ground plane: rigid bodies, colliders, trigger volumes and contacts.
// The world's x-z plane is the simulation plane; height (y) is kept in the transform but not
// simulated, and bodies turn about the vertical axis only.
//
// Each fixed step: transforms are read into the simulation (an object moved by code since the
// last step is placed there), the world steps, bodies are written back, and then the reports
// of the step are delivered, never from inside the simulation.
//
// Reports go to every component of the collider's object and, when the collider sits below
// the object of its rigid body, to that object's components too (disabled components
// included). Both sides of a pair get them, each naming the other side's collider:
//   onTriggerEnter(other)  a collider started to overlap a trigger volume
//   onTriggerStay(other)   once per fixed step for each collider of another object inside,
//                          starting with the step of the enter
//   onTriggerExit(other)   the overlap ended
//   onCollisionEnter(c)    two solid colliders first touched (one side must be dynamic,
//                          that is a non-kinematic rigid body)
// A trigger pair reports when at least one side has a rigid body (kinematic or not; also
// kinematic against static, which the simulation itself would skip). Colliders of the same
// object or the same rigid body never report against each other. Nothing is reported for a
// disabled collider, one on an inactive object, or one whose object is being destroyed.
//
// When one side of an overlap is disabled, deactivated or destroyed while inside, the side
// that is still there gets onTriggerExit (the gone side is still a valid Collider during the
// call); the gone side gets nothing. The exit comes after the current step's reports when it
// happened during them, else at the end of the frame (late step), before any destroy runs.
//
// Order, the same on every run: exits, then enters, then stays, then collision enters; within
// each, pairs in order of their colliders' creation, the earlier-made side first.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/engine/engine.h"

namespace engine {

struct BodyRecord;
struct ColliderRecord;

class Collider;
class PhysicsWorld;

/// A body moved by the physics world. Wiring keys: "isKinematic", "mass", "linearDamping",
/// "angularDamping". The body exists while the component is enabled on an active object.
class RigidBody final : public Component {
 public:
  bool isKinematic = false;
  /// Kilograms; the colliders' shapes spread it (their size sets the turning inertia).
  float mass = 1;
  float linearDamping = 0;
  float angularDamping = 0.05f;

  /// Held still by physics (moved only by code) or not; may switch at any time.
  void setKinematic(bool kinematic);
  /// Moves the body to a world position in the next fixed step (as a kinematic move: the
  /// body sweeps there and touches what is in between). Height is taken as given. A move
  /// too far to sweep in one step (about 2 units) is a placement.
  void movePosition(Vec3 world);
  /// Turns the body to a world rotation in the next fixed step (its yaw counts).
  void moveRotation(Quat world);
  /// Velocity on the ground plane (y is always 0), in units per second.
  Vec3 velocity() const;
  /// Ignored for a kinematic body, which moves only by movePosition and by code.
  void setVelocity(Vec3 v);
  /// Sets the turning speed about the vertical axis, degrees per second (positive turns
  /// right); ignored for a kinematic body.
  void setAngularVelocity(float degreesPerSecond);
  /// Pushes the body with a force in world units (newtons) at its centre, for this step.
  void addForce(Vec3 force);

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsWorld;
  BodyRecord* record_ = nullptr;  // the world's bookkeeping while registered
  PhysicsWorld* world_ = nullptr;
  uint64_t serial_ = 0;  // creation order, for deterministic stepping
};

/// Base of every collider. Wiring keys: "isTrigger", "center", "layer", "passLayers".
/// The world reads a collider's shape fields when it joins (enabled on an active object) and
/// whenever its object moves; a collider that moves with a rigid body is also read every fixed
/// step. A static collider that stays put costs nothing per step: code that changes its shape
/// in play calls `onFieldsChanged()` (a scenario's set-field does).
class Collider : public Component {
 public:
  bool isTrigger = false;
  /// Offset of the shape from the object's origin, in the object's own frame.
  Vec3 center{};
  /// The collision layer this collider is on; empty is "default" (collision_layers.h).
  std::string layer;
  /// Colliders on these layers pass through this one: no contact, no trigger overlap.
  std::vector<std::string> passLayers;

  /// The rigid body this collider moves with (on its object or an ancestor, enabled on an
  /// active object), or nullptr for a static collider.
  RigidBody* attachedRigidBody() const;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  /// Builds the shape again from the fields before the next fixed step.
  void onFieldsChanged() override;

  /// The shape's outline on the ground plane, in the collider object's frame (center
  /// included), as a convex polygon or, for a circle, its centre and radius.
  struct Outline {
    std::vector<Vec3> points;  // corners of the convex outline (y ignored); empty for a circle
    Vec3 circleCenter{};
    float radius = 0;
  };
  virtual Outline shapeOutline() const = 0;

 private:
  friend class PhysicsWorld;
  ColliderRecord* record_ = nullptr;  // the world's bookkeeping while registered
  PhysicsWorld* world_ = nullptr;
  uint64_t serial_ = 0;
};

/// A box; "size" is its extent (x and z count on the ground plane).
class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
  Outline shapeOutline() const override;
};

/// A circle on the ground plane (a sphere or upright capsule seen from above); "radius".
class CircleCollider : public Collider {
 public:
  float radius = 0.5f;
  Outline shapeOutline() const override;
};

/// A mesh seen from above: its convex outline on the ground plane. "outline" lists the
/// outline's points (x, z in the object's frame; y ignored); when it is empty, the outline of
/// "mesh" (an OBJ file under assets/) is used, and a box of "size" when neither is given (or the
/// mesh can't be read, which is an error line naming the object and the file).
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> outline;
  Mesh mesh;
  Vec3 size{1, 1, 1};
  Outline shapeOutline() const override;

 private:
  // The mesh file's points, read once per path.
  mutable std::string loadedMesh_;
  mutable std::vector<Vec3> meshPoints_;
  mutable bool meshFailed_ = false;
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
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  int order() const override { return SystemSlot::Physics; }
  void fixedStep(float dt) override;
  void lateStep() override;
  void sceneEnding(Scene& scene) override;

  /// Whether two colliders' shapes overlap where their objects are now (both enabled on
  /// active objects; false otherwise). For tools such as the autopilot.
  bool overlaps(const Collider& a, const Collider& b);
  /// Called, before the step's reports go out, with both colliders of every pair that
  /// began to overlap or touch in it: tools see a touch even when a report's handler then
  /// hides one side at once. Returns an id for `removeTouchListener`.
  int addTouchListener(std::function<void(Collider& a, Collider& b)> listener);
  void removeTouchListener(int id);

  // Bookkeeping called by the components.
  /// Numbers a collider or body in order of creation, which orders the reports.
  uint64_t nextSerial();
  void addBody(RigidBody& rb);
  void removeBody(RigidBody& rb);
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void reshapeCollider(Collider& c);
  void setKinematic(RigidBody& rb, bool kinematic);
  void movePosition(RigidBody& rb, Vec3 world);
  void moveRotation(RigidBody& rb, Quat world);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
