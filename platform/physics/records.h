#pragma once
// The world's bookkeeping of one body and one collider, and the watch on an object that
// carries colliders. Private to the physics world: nothing outside platform/physics includes
// this file.

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/physics/collision_layers.h"
#include "platform/physics/physics.h"

namespace engine {

// In a namespace of its own: GCC's -Wshadow takes the enumerator `Mesh` for a shadow of the
// asset handle `engine::Mesh` when the enumeration sits right in `engine`.
namespace shape_kind {
enum class ShapeKind { Box, Circle, Mesh, Other };
}  // namespace shape_kind
using shape_kind::ShapeKind;

/// What a collider's fixtures were built from; a change means building them again.
struct ShapeParams {
  bool trigger = false;
  LayerFilter filter;
  Vec3 center{};
  Vec3 size{};
  float radius = 0;
  uint64_t outline = 0;  // a hash of a mesh collider's outline and file
  friend bool operator==(const ShapeParams&, const ShapeParams&) = default;
};

/// A polygon's corners and edge normals where it stands, worked out once for a shape that is
/// tested against several others in a step (or once for good, for a shape that never moves).
struct PlacedPolygon {
  int32 count = 0;
  float radius = 0;  // the polygon's skin
  b2Vec2 corners[b2_maxPolygonVertices];
  b2Vec2 normals[b2_maxPolygonVertices];
};

inline void place(const b2PolygonShape& polygon, const b2Transform& placed, PlacedPolygon& out) {
  out.count = polygon.m_count;
  out.radius = polygon.m_radius;
  for (int32 i = 0; i < polygon.m_count; ++i) {
    out.corners[i] = b2Mul(placed, polygon.m_vertices[i]);
    out.normals[i] = b2Mul(placed.q, polygon.m_normals[i]);
  }
}

// The world's bookkeeping of one body and one collider; their components point at these.
struct BodyRecord {
  RigidBody* rb = nullptr;
  uint64_t serial = 0;
  b2Body* body = nullptr;
  GameObject* object = nullptr;
  // The pose written back after the last step (or read before it); a different pose found
  // before the next step means code moved the object.
  bool placed = false;
  Vec3 lastPosition{};
  Quat lastRotation{};
  float lastYaw = 0;  // yawOf(lastRotation), which takes an arc tangent
  // A pending move for the next step.
  bool moving = false;
  Vec3 moveTarget{};
  bool turning = false;
  float turnTargetYaw = 0;
  // Velocity to give back after a move of a dynamic body, so that a move is not a push.
  bool restore = false;
  b2Vec2 savedVelocity{0, 0};
  float savedAngular = 0;
  // The body's pose as the step began, to tell whether the step moved it.
  b2Vec2 stepFromPosition{0, 0};
  float stepFromAngle = 0;
  bool massDirty = true;
  float appliedMass = -1;
  // How far the body's shapes reach from its centre of mass, turned any way; and the box
  // around it in which no static solid is dormant (as of `awakeGeneration`).
  float reach = 0;
  b2AABB awakeBox{};
  uint64_t awakeGeneration = 0;
};

struct PlacedObject;

struct ColliderRecord {
  Collider* collider = nullptr;
  uint64_t serial = 0;
  PlacedObject* place = nullptr;  // the watch on its object
  bool waitingForBuild = false;   // in the world's list of colliders to build
  BodyRecord* host = nullptr;     // the body it moves with; nullptr for a static collider
  std::vector<b2Fixture*> fixtures;
  // A static collider's shapes while they are kept out of Box2D, each in one of the world's
  // own trees. A static trigger's stay there for good: Box2D never makes a contact with a
  // trigger, so in its tree they would only lengthen every moving body's search for contacts.
  // A static solid's stay there (dormant) until a body comes near enough to touch it in a
  // step, and then become fixtures: the far-off walls and rocks of a level would otherwise
  // deepen the tree that every moving body searches.
  struct StaticPiece {
    ColliderRecord* owner = nullptr;
    b2PolygonShape polygon;
    b2CircleShape circle;
    PlacedPolygon placed;  // a trigger's polygon where it stands: the world, as its corners are
    bool round = false;
    int32 proxy = b2_nullNode;
    const b2Shape& shape() const {
      return round ? static_cast<const b2Shape&>(circle) : static_cast<const b2Shape&>(polygon);
    }
  };
  std::vector<StaticPiece> pieces;
  bool dormant = false;    // a static solid whose pieces wait for a body to come near
  bool wokenOnce = false;  // a static solid that a body came near: it is built as fixtures
  // For a solid that moves: the static triggers near each of its fixtures, found with a
  // widened box, good while the fixture stays inside that box and the static triggers are
  // the same (their generation).
  struct NearbyTriggers {
    b2AABB widened{};
    uint64_t generation = 0;
    // Each with its fattened box from the world's tree of static triggers and what deciding
    // a pair takes, copied here so that a step reads this list and not the triggers' records.
    // It is good as long as the generation is: a static trigger's record and piece, its
    // collider and that collider's object stay put until its pieces are taken out.
    struct Near {
      b2AABB fattened;
      const StaticPiece* piece;
      Collider* collider;
      const GameObject* object;
      uint64_t serial;
      LayerFilter filter;
      bool round;
      PlacedPolygon polygon;  // unused for a round piece
    };
    std::vector<Near> triggers;
  };
  std::vector<NearbyTriggers> nearby;
  bool built = false;
  ShapeKind kind = ShapeKind::Other;
  ShapeParams shape;
  b2Transform local{};  // pose relative to the host body (or the static body's pose)
  // The object's world placement when last looked at: a static collider whose object has not
  // moved needs no more work that step.
  bool seen = false;
  Vec3 seenPosition{};
  Quat seenRotation{};
  b2Rot seenTurn{0};  // seenRotation as a Box2D rotation, which takes an arc tangent and a sine
  bool reportedBadShape = false;
  bool reportedBadLayer = false;
};

/// The world's watch on an object that carries colliders: a change of its placement queues
/// them for the next step, so that colliders that stay put cost nothing per step.
struct PlacedObject final : TransformWatcher {
  GameObject* object = nullptr;
  std::vector<ColliderRecord*> colliders;
  std::vector<PlacedObject*>* movedList = nullptr;
  bool queued = false;
  void placementChanged(GameObject&) override {
    if (queued) return;
    queued = true;
    movedList->push_back(this);
  }
};

}  // namespace engine
