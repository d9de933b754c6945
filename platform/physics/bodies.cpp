// Bodies and Box2D: before the step, the rigid bodies' fields, their pending moves and any
// placement by code go into the simulation; after it, the simulation's poses come back into
// the objects' transforms.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/world_impl.h"

namespace engine {

/// The farthest any of the body's shapes reaches from its centre of mass.
float PhysicsWorld::Impl::reachOf(const b2Body& body) {
  const b2Vec2 center = body.GetLocalCenter();
  b2Transform identity;
  identity.SetIdentity();
  float reach = 0;
  for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
    const b2Shape& shape = *f->GetShape();
    for (int32 child = 0; child < shape.GetChildCount(); ++child) {
      b2AABB box;
      shape.ComputeAABB(&box, identity, child);
      const b2Vec2 far(
          std::max(std::fabs(box.lowerBound.x - center.x), std::fabs(box.upperBound.x - center.x)),
          std::max(std::fabs(box.lowerBound.y - center.y), std::fabs(box.upperBound.y - center.y)));
      reach = std::max(reach, far.Length());
    }
  }
  return reach;
}

void PhysicsWorld::Impl::applyMass(BodyRecord& rec) {
  setMass(rec);
  rec.reach = reachOf(*rec.body);  // the centre and the shapes may have changed
}

void PhysicsWorld::Impl::setMass(BodyRecord& rec) {
  RigidBody& rb = *rec.rb;
  rec.massDirty = false;
  rec.appliedMass = rb.mass;
  if (rec.body->GetType() != b2_dynamicBody) return;
  float mass = rb.mass;
  if (!(mass > 0) || !std::isfinite(mass)) {
    engine.log().error("RigidBody on " + rb.gameObject().path() + ": mass must be above 0, found " +
                       std::to_string(rb.mass) + "; 1 is used");
    mass = 1;
  }
  rec.body->ResetMassData();
  b2MassData md;
  rec.body->GetMassData(&md);
  bool fromShapes = false;
  for (b2Fixture* f = rec.body->GetFixtureList(); f; f = f->GetNext())
    if (f->GetDensity() > 0) fromShapes = true;
  if (fromShapes && md.mass > 0) {
    float scale = mass / md.mass;
    md.I =
        (md.I - md.mass * b2Dot(md.center, md.center)) * scale + mass * b2Dot(md.center, md.center);
    md.mass = mass;
  } else {
    // No solid shape: a disc of radius 0.5 turns about the origin.
    md.mass = mass;
    md.center.SetZero();
    md.I = 0.5f * mass * 0.25f;
  }
  rec.body->SetMassData(&md);
}

// ---------------------------------------------------------------------------------------------
// Before the step: transforms and fields into Box2D

void PhysicsWorld::Impl::syncBodies() {
  for (auto& recPtr : bodies) {
    BodyRecord& rec = *recPtr;
    RigidBody& rb = *rec.rb;
    b2BodyType want = rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
    if (rec.body->GetType() != want) {
      rec.body->SetType(want);
      rec.massDirty = true;
    }
    rec.body->SetLinearDamping(std::max(0.0f, rb.linearDamping));
    rec.body->SetAngularDamping(std::max(0.0f, rb.angularDamping));
    if (rb.mass != rec.appliedMass) rec.massDirty = true;

    Vec3 pos = rec.object->position();
    Quat rot = rec.object->rotation();
    if (!rec.placed || !(pos == rec.lastPosition) || !(rot == rec.lastRotation)) {
      const float yaw = rec.placed && rot == rec.lastRotation ? rec.lastYaw : yawOf(rot);
      rec.body->SetTransform(toB2(pos), angleOfYaw(yaw));
      rec.placed = true;
      rec.lastPosition = pos;
      rec.lastRotation = rot;
      rec.lastYaw = yaw;
    }
  }
}

void PhysicsWorld::Impl::applyMoves(float dt) {
  for (auto& recPtr : bodies) {
    BodyRecord& rec = *recPtr;
    b2Body* body = rec.body;
    bool kinematic = body->GetType() == b2_kinematicBody;
    rec.restore = false;
    if (kinematic) {
      body->SetLinearVelocity(b2Vec2(0, 0));
      body->SetAngularVelocity(0);
    } else if (rec.moving || rec.turning) {
      rec.restore = true;
      rec.savedVelocity = body->GetLinearVelocity();
      rec.savedAngular = body->GetAngularVelocity();
    }
    if (rec.moving) {
      b2Vec2 delta = toB2(rec.moveTarget) - body->GetPosition();
      if (delta.Length() > b2_maxTranslation * 0.9f) {
        // Too far to sweep in one step: place it there.
        body->SetTransform(toB2(rec.moveTarget), body->GetAngle());
        delta.SetZero();
      }
      b2Vec2 v = (1.0f / dt) * delta;
      if (!kinematic) v *= 1.0f + dt * body->GetLinearDamping();  // damping would eat some
      body->SetLinearVelocity(v);
    }
    if (rec.turning) {
      float target = angleOfYaw(rec.turnTargetYaw);
      float delta = std::remainder(target - body->GetAngle(), 2.0f * b2_pi);
      float w = delta / dt;
      if (!kinematic) w *= 1.0f + dt * body->GetAngularDamping();
      body->SetAngularVelocity(w);
    }
    rec.stepFromPosition = body->GetPosition();
    rec.stepFromAngle = body->GetAngle();
  }
}

// ---------------------------------------------------------------------------------------------
// After the step: Box2D into transforms

void PhysicsWorld::Impl::writeBack() {
  for (auto& recPtr : bodies) {
    BodyRecord& rec = *recPtr;
    b2Body* body = rec.body;
    GameObject& o = *rec.object;
    // A body the step left where it was keeps its object as it is: the object may just have
    // been carried along by a parent body written back before it (an animal standing in
    // the truck), and the next step places the body where the object now stands.
    if (!rec.moving && !rec.turning && body->GetPosition() == rec.stepFromPosition &&
        body->GetAngle() == rec.stepFromAngle)
      continue;
    Vec3 pos = o.position();
    b2Vec2 p = body->GetPosition();
    float y = rec.moving ? rec.moveTarget.y : pos.y;
    Vec3 next{p.x, y, p.y};
    if (!(next == pos)) o.setPosition(next);
    Quat rot = o.rotation();
    float yaw = yawOfAngle(body->GetAngle());
    const float yawBefore = rec.placed && rot == rec.lastRotation ? rec.lastYaw : yawOf(rot);
    float turn = std::remainder(yaw - yawBefore, 360.0f);
    const bool turned = std::fabs(turn) > 1e-5f;
    if (turned) o.setRotation(Quat::fromYaw(turn) * rot);  // which normalizes it
    if (rec.restore) {
      body->SetLinearVelocity(rec.savedVelocity);
      body->SetAngularVelocity(rec.savedAngular);
      rec.restore = false;
    }
    rec.moving = rec.turning = false;
    rec.lastPosition = o.position();
    const Quat after = o.rotation();
    rec.lastYaw = turned || !(after == rot) ? yawOf(after) : yawBefore;
    rec.lastRotation = after;
    rec.placed = true;
  }
}

}  // namespace engine
