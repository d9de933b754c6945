// The physics components: rigid bodies, colliders and their shapes' outlines, and the
// registration of their wiring keys.

#include <optional>
#include <string>
#include <typeinfo>

#include "platform/assets/mesh_cache.h"
#include "platform/core/registry.h"
#include "platform/physics/world_impl.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Shapes

Collider::Outline BoxCollider::shapeOutline() const {
  // The corners are relative to the object, whose position and yaw the callers apply. Height plays
  // no part: size.y is not read. A size.x of 4 puts the corners 2 to either side of the centre.
  float hx = size.x * 0.5f, hz = size.z * 0.5f;
  Outline o;
  o.points = {center + Vec3{-hx, 0, -hz}, center + Vec3{hx, 0, -hz}, center + Vec3{hx, 0, hz},
              center + Vec3{-hx, 0, hz}};
  return o;
}

// The points stay empty, which is how buildFixtures and overlaps tell a circle from a polygon.
Collider::Outline CircleCollider::shapeOutline() const {
  Outline o;
  o.circleCenter = center;
  o.radius = radius;
  return o;
}

Collider::Outline MeshCollider::shapeOutline() const {
  Outline o;
  // An outline given by hand wins over the mesh, and the mesh over the box made from size.
  if (!outline.empty()) {
    for (Vec3 p : outline)
      o.points.push_back(center + p);
    return o;
  }
  if (!mesh.empty()) {
    // The path is noted before the load is tried, so a mesh that fails is neither read nor
    // reported again on later calls; only a different path starts a new attempt.
    if (loadedMesh_ != mesh.path) {
      loadedMesh_ = mesh.path;
      meshPoints_.clear();
      meshFailed_ = false;
      std::string error;
      Engine* running = hasOwner() && scene() ? scene()->engine() : nullptr;
      // Outside a running scene there is no shared cache: read the file on its own.
      std::optional<MeshData> uncached;
      const MeshData* data = nullptr;
      if (running) {
        data = running->system<MeshCache>().find(mesh.path, error);
      } else if ((uncached = readMeshAsset(".", mesh.path, error))) {
        data = &*uncached;
      }
      if (data) {
        // The points are copied because `uncached` dies with this block, while later calls reuse
        // them.
        meshPoints_ = data->positions;
      } else {
        meshFailed_ = true;
        // Without a running engine there is no log to write to, and the box stands in silently.
        if (running)
          running->log().error("MeshCollider on " + gameObject().path() + ": mesh \"" + mesh.path +
                               "\": " + error + "; a box of \"size\" stands in");
      }
    }
    if (!meshFailed_) {
      for (Vec3 p : meshPoints_)
        o.points.push_back(center + p);
      return o;
    }
  }
  float hx = size.x * 0.5f, hz = size.z * 0.5f;
  o.points = {center + Vec3{-hx, 0, -hz}, center + Vec3{hx, 0, -hz}, center + Vec3{hx, 0, hz},
              center + Vec3{-hx, 0, hz}};
  return o;
}

// ---------------------------------------------------------------------------------------------
// Components

void RigidBody::setKinematic(bool kinematic) {
  // syncBodies reads this field before each step and sets the Box2D body type from it, so the
  // field has to agree with what the world is told.
  isKinematic = kinematic;
  if (world_) world_->setKinematic(*this, kinematic);
}

void RigidBody::movePosition(Vec3 world) {
  // For a simulated body the world takes the target, and applyMoves turns a pending one into the
  // velocity that covers the distance within the step.
  if (world_ && record_) {
    world_->movePosition(*this, world);
  } else if (hasOwner()) {
    gameObject().setPosition(world);  // no simulation yet: the move is a placement
  }
}

void RigidBody::moveRotation(Quat world) {
  if (world_ && record_) {
    world_->moveRotation(*this, world);
  } else if (hasOwner()) {
    gameObject().setRotation(world);
  }
}

namespace {
// The simulation's body of a registered rigid body, else nullptr.
b2Body* simulated(const BodyRecord* record) {
  return record ? record->body : nullptr;
}
}  // namespace

Vec3 RigidBody::velocity() const {
  b2Body* b = simulated(record_);
  if (!b) return {};
  b2Vec2 v = b->GetLinearVelocity();
  // Box2D's plane is the ground, so its y is the world's z, and there is no vertical speed to
  // report.
  return {v.x, 0, v.y};
}

void RigidBody::setVelocity(Vec3 v) {
  b2Body* b = simulated(record_);
  // Kinematic bodies are left out: applyMoves zeroes their velocity before each step, so a value
  // set here would be lost.
  if (b && b->GetType() == b2_dynamicBody) b->SetLinearVelocity(toB2(v));
}

void RigidBody::setAngularVelocity(float degreesPerSecond) {
  b2Body* b = simulated(record_);
  // The rate goes through the same conversion as a yaw, which keeps its sign in line with Box2D's
  // angle.
  if (b && b->GetType() == b2_dynamicBody) b->SetAngularVelocity(angleOfYaw(degreesPerSecond));
}

void RigidBody::addForce(Vec3 force) {
  // Acting at the centre of mass, the force causes no turn. The flag wakes a sleeping body, and
  // Box2D itself ignores the call for one that is not dynamic.
  if (b2Body* b = simulated(record_)) b->ApplyForceToCenter(toB2(force), true);
}

void RigidBody::onCreate() {
  if (serial_ == 0) serial_ = engine().system<PhysicsWorld>().nextSerial();
}

void RigidBody::onEnable() {
  engine().system<PhysicsWorld>().addBody(*this);
}

void RigidBody::onDisable() {
  if (world_) world_->removeBody(*this);
}

void RigidBody::onDestroy() {
  if (world_) world_->removeBody(*this);
}

// Finds the nearest enabled body, starting at the collider's own object; a disabled one is passed
// over and the search goes on upward.
RigidBody* Collider::attachedRigidBody() const {
  if (!hasOwner()) return nullptr;
  // Asked for every report: a comparison of exact types (RigidBody is final) spares the
  // general cast on each component of each ancestor.
  for (GameObject* o = &gameObject(); o; o = o->parent())
    for (auto& c : o->components()) {
      Component& component = *c;
      if (typeid(component) != typeid(RigidBody)) continue;
      // The exact type match above is what makes this static_cast valid.
      if (auto& rb = static_cast<RigidBody&>(component); rb.isActiveAndEnabled()) return &rb;
    }
  return nullptr;
}

void Collider::onCreate() {
  // The serial is given once and survives disabling and enabling again. syncColliders visits
  // colliders in this order, so a new number would change the order in which fixtures are built.
  if (serial_ == 0) serial_ = engine().system<PhysicsWorld>().nextSerial();
}

void Collider::onEnable() {
  engine().system<PhysicsWorld>().addCollider(*this);
}

void Collider::onDisable() {
  if (world_) world_->removeCollider(*this);
}

void Collider::onDestroy() {
  if (world_) world_->removeCollider(*this);
}

void Collider::onFieldsChanged() {
  // A static collider that has not moved is not looked at before a step, so a changed field takes
  // effect only through this call. Colliders carried by a body are compared each time anyway.
  if (world_) world_->reshapeCollider(*this);
}

// syncBodies reads these four before each step, so they may change in play without a notification.
// A negative damping counts as 0.
RC_REGISTER_COMPONENT(RigidBody, [](auto& k) {
  k.field("isKinematic", &RigidBody::isKinematic);
  k.field("mass", &RigidBody::mass);
  k.field("linearDamping", &RigidBody::linearDamping);
  k.field("angularDamping", &RigidBody::angularDamping);
});
// A new field that alters a collider's shape must also go into paramsOf, or syncCollider will take
// the old fixtures for current and keep them.
RC_REGISTER_COMPONENT(BoxCollider, [](auto& k) {
  k.field("isTrigger", &BoxCollider::isTrigger);
  k.field("center", &BoxCollider::center);
  k.field("layer", &BoxCollider::layer);
  k.field("passLayers", &BoxCollider::passLayers);
  k.field("size", &BoxCollider::size);
});
RC_REGISTER_COMPONENT(CircleCollider, [](auto& k) {
  k.field("isTrigger", &CircleCollider::isTrigger);
  k.field("center", &CircleCollider::center);
  k.field("layer", &CircleCollider::layer);
  k.field("passLayers", &CircleCollider::passLayers);
  k.field("radius", &CircleCollider::radius);
});
// For the comparison, paramsOf folds the outline points and the mesh path into one hash; the
// contents of the mesh file are not part of it.
RC_REGISTER_COMPONENT(MeshCollider, [](auto& k) {
  k.field("isTrigger", &MeshCollider::isTrigger);
  k.field("center", &MeshCollider::center);
  k.field("layer", &MeshCollider::layer);
  k.field("passLayers", &MeshCollider::passLayers);
  k.field("outline", &MeshCollider::outline);
  k.field("mesh", &MeshCollider::mesh);
  k.field("size", &MeshCollider::size);
});

}  // namespace engine
