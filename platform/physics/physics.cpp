// The physics world on Box2D. Box2D's plane is the world's x-z plane: a world point (x, y, z)
// is the Box2D point (x, z), and a yaw of d degrees (turning right) is a Box2D angle of -d
// radians, so that the forward axis +Z turns towards +X.
//
// Box2D resolves solid contacts and reports their beginnings; trigger overlaps are found by
// the world itself after each step (a broad-phase query around every collider that moves
// with a body, then an exact shape test), because Box2D makes no contacts between two
// bodies that are not dynamic, and the game needs kinematic animals and a held truck to be
// seen by static volumes. Static triggers are not in Box2D at all: their shapes sit in the
// world's own tree, where only the colliders that move look for them.

#include "platform/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "platform/assets/mesh_cache.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/physics/collision_layers.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Conversions

namespace {

b2Vec2 toB2(Vec3 v) {
  return {v.x, v.z};
}
float angleOfYaw(float yawDegrees) {
  return -yawDegrees * kDegToRad;
}
float yawOfAngle(float angle) {
  return -angle * kRadToDeg;
}

bool objectDestroying(const GameObject& object) {
  if (const Scene* scene = object.scene(); scene && !scene->objectDestroysPending()) return false;
  for (const GameObject* o = &object; o; o = o->parent())
    if (o->destroyPending()) return true;
  return false;
}

/// Enabled, on an active object, and not on its way out.
bool usable(const Collider* c) {
  return c && c->enabled() && c->hasOwner() && c->gameObject().activeInHierarchy() &&
         !c->destroyPending() && !objectDestroying(c->gameObject());
}

uint64_t mix(uint64_t h, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i)
    h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}
uint64_t mixFloat(uint64_t h, float f) {
  if (f == 0) f = 0;  // -0 and 0 are the same shape
  return mix(h, &f, sizeof f);
}
uint64_t mixVec(uint64_t h, Vec3 v) {
  return mixFloat(mixFloat(mixFloat(h, v.x), v.y), v.z);
}

/// Convex hull of points on the x-z plane (y dropped), counter-clockwise seen from above,
/// with points closer than `weld` merged and collinear points dropped.
std::vector<b2Vec2> convexHull(const std::vector<Vec3>& points, float weld) {
  std::vector<b2Vec2> p;
  p.reserve(points.size());
  for (Vec3 v : points)
    p.push_back(toB2(v));
  std::sort(p.begin(), p.end(),
            [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<b2Vec2> unique;
  for (b2Vec2 v : p) {
    bool close = false;
    for (b2Vec2 u : unique)
      if (b2DistanceSquared(u, v) < weld * weld) {
        close = true;
        break;
      }
    if (!close) unique.push_back(v);
  }
  if (unique.size() < 3) return {};
  // Monotone chain: counter-clockwise in Box2D's plane, as its polygons want.
  auto crossZ = [](b2Vec2 o, b2Vec2 a, b2Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<b2Vec2> hull(2 * unique.size());
  size_t k = 0;
  for (size_t i = 0; i < unique.size(); ++i) {
    while (k >= 2 && crossZ(hull[k - 2], hull[k - 1], unique[i]) <= 1e-7f)
      --k;
    hull[k++] = unique[i];
  }
  for (size_t i = unique.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && crossZ(hull[k - 2], hull[k - 1], unique[i]) <= 1e-7f)
      --k;
    hull[k++] = unique[i];
  }
  hull.resize(k - 1);
  if (hull.size() < 3) return {};
  return hull;
}

float polygonArea(const b2Vec2* v, size_t n) {
  float a = 0;
  for (size_t i = 0; i < n; ++i) {
    b2Vec2 p = v[i], q = v[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return 0.5f * a;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shapes

Collider::Outline BoxCollider::shapeOutline() const {
  float hx = size.x * 0.5f, hz = size.z * 0.5f;
  Outline o;
  o.points = {center + Vec3{-hx, 0, -hz}, center + Vec3{hx, 0, -hz}, center + Vec3{hx, 0, hz},
              center + Vec3{-hx, 0, hz}};
  return o;
}

Collider::Outline CircleCollider::shapeOutline() const {
  Outline o;
  o.circleCenter = center;
  o.radius = radius;
  return o;
}

Collider::Outline MeshCollider::shapeOutline() const {
  Outline o;
  if (!outline.empty()) {
    for (Vec3 p : outline)
      o.points.push_back(center + p);
    return o;
  }
  if (!mesh.empty()) {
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
        meshPoints_ = data->positions;
      } else {
        meshFailed_ = true;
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
// The world's bookkeeping

namespace {

enum class ShapeKind { Box, Circle, Mesh, Other };

ShapeKind kindOf(const Collider& c) {
  if (dynamic_cast<const BoxCollider*>(&c)) return ShapeKind::Box;
  if (dynamic_cast<const CircleCollider*>(&c)) return ShapeKind::Circle;
  if (dynamic_cast<const MeshCollider*>(&c)) return ShapeKind::Mesh;
  return ShapeKind::Other;
}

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

ShapeParams paramsOf(const Collider& c, ShapeKind kind, std::string* unknownLayer = nullptr) {
  ShapeParams p;
  p.trigger = c.isTrigger;
  // Most colliders name no layer: they cost no lookup in the step's shape comparisons.
  if (!c.layer.empty() || !c.passLayers.empty()) {
    std::string unknown;
    p.filter = layerFilterOf(c.layer, c.passLayers, unknown);
    if (unknownLayer) *unknownLayer = unknown;
  }
  p.center = c.center;
  switch (kind) {
    case ShapeKind::Box:
      p.size = static_cast<const BoxCollider&>(c).size;
      break;
    case ShapeKind::Circle:
      p.radius = static_cast<const CircleCollider&>(c).radius;
      break;
    case ShapeKind::Mesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      uint64_t h = 1469598103934665603ull;
      for (Vec3 v : m.outline)
        h = mixVec(h, v);
      h = mix(h, m.mesh.path.data(), m.mesh.path.size());
      p.outline = h;
      p.size = m.size;
      break;
    }
    case ShapeKind::Other:
      break;
  }
  return p;
}

/// A polygon's corners and edge normals where it stands, worked out once for a shape that is
/// tested against several others in a step (or once for good, for a shape that never moves).
struct PlacedPolygon {
  int32 count = 0;
  float radius = 0;  // the polygon's skin
  b2Vec2 corners[b2_maxPolygonVertices];
  b2Vec2 normals[b2_maxPolygonVertices];
};

void place(const b2PolygonShape& polygon, const b2Transform& placed, PlacedPolygon& out) {
  out.count = polygon.m_count;
  out.radius = polygon.m_radius;
  for (int32 i = 0; i < polygon.m_count; ++i) {
    out.corners[i] = b2Mul(placed, polygon.m_vertices[i]);
    out.normals[i] = b2Mul(placed.q, polygon.m_normals[i]);
  }
}

}  // namespace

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

namespace {

b2Transform transformOf(const GameObject& object) {
  Vec3 p = object.position();
  return b2Transform(toB2(p), b2Rot(angleOfYaw(yawOf(object.rotation()))));
}

bool nearlySame(const b2Transform& a, const b2Transform& b) {
  const float eps = 1e-4f;
  return std::fabs(a.p.x - b.p.x) < eps && std::fabs(a.p.y - b.p.y) < eps &&
         std::fabs(a.q.s - b.q.s) < eps && std::fabs(a.q.c - b.q.c) < eps;
}

/// The largest gap between two convex polygons along the edge normals of `from`: above 0 the
/// polygons' cores are apart by at least that much, at or below 0 along every normal of both
/// they meet.
float widestGap(const PlacedPolygon& from, const PlacedPolygon& to) {
  float widest = -b2_maxFloat;
  for (int32 i = 0; i < from.count; ++i) {
    const b2Vec2 n = from.normals[i];
    const b2Vec2 corner = from.corners[i];
    float nearest = b2_maxFloat;
    for (int32 j = 0; j < to.count; ++j)
      nearest = std::min(nearest, b2Dot(n, to.corners[j] - corner));
    widest = std::max(widest, nearest);
  }
  return widest;
}

/// A shape, where it stands, and for a polygon its placed corners.
struct ShapeAt {
  const b2Shape* shape = nullptr;
  const b2Transform* placed = nullptr;
  const PlacedPolygon* polygon = nullptr;  // set for every polygon
};

/// Whether two placed shapes overlap, skins included, as Box2D's own overlap test decides.
/// Nearly every pairing is two boxes that plainly overlap or plainly do not: the gaps along
/// their edge normals tell those apart, and only a pair within a hair of touching (or a pair
/// with a round shape) takes Box2D's distance search.
bool shapesOverlap(const ShapeAt& a, const ShapeAt& b) {
  if (a.polygon && b.polygon) {
    const float gap =
        std::max(widestGap(*a.polygon, *b.polygon), widestGap(*b.polygon, *a.polygon));
    // Rounding in the sums above is far below this margin; within it the search decides.
    const float margin = 1e-3f;
    if (gap < -margin) return true;
    if (gap > a.polygon->radius + b.polygon->radius + margin) return false;
  }
  return b2TestOverlap(a.shape, 0, b.shape, 0, *a.placed, *b.placed);
}

bool bySerial(const ColliderRecord* a, const ColliderRecord* b) {
  return a->serial < b->serial;
}

using PairKey = std::pair<uint64_t, uint64_t>;

struct LivePair {
  PairKey key;
  Ref<Collider> a, b;  // a was made first
  bool enteredA = false, enteredB = false;
};

/// A pair found overlapping in this step. Handles are made only for the pairs that are new:
/// one that goes on keeps its handles from the step it began.
struct FoundPair {
  PairKey key;
  Collider* a = nullptr;  // made first
  Collider* b = nullptr;
};

struct ContactEvent {
  PairKey key;
  Ref<Collider> a, b;
  Ref<RigidBody> bodyA, bodyB;
  Vec3 point{};
  Vec3 velocityA{}, velocityB{};
};

ColliderRecord* recOf(b2Fixture* f) {
  return reinterpret_cast<ColliderRecord*>(f->GetUserData().pointer);
}

}  // namespace

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter {
  Engine& engine;
  b2World world{b2Vec2(0, 0)};
  uint64_t nextSerial = 0;
  std::vector<std::pair<int, std::function<void(Collider&, Collider&)>>> touchListeners;
  int nextTouchListener = 1;
  std::vector<std::unique_ptr<BodyRecord>> bodies;         // by serial
  std::vector<std::unique_ptr<ColliderRecord>> colliders;  // by serial
  std::unordered_map<const GameObject*, BodyRecord*> bodyOfObject;
  // What the step before the simulation must look at: colliders that joined or lost their
  // fixtures (a body came or went), objects whose placement changed, and the colliders that
  // move with a body (by serial). Static colliders that stay put are in none of them.
  std::vector<ColliderRecord*> toBuild;
  std::unordered_map<const GameObject*, std::unique_ptr<PlacedObject>> placedObjects;
  std::vector<PlacedObject*> movedObjects;
  std::vector<ColliderRecord*> hosted;
  std::vector<ColliderRecord*> hostedTriggers;  // the triggers among `hosted`, by serial
  // Static triggers again, on their own: a solid collider that moves only needs the triggers
  // around it, and asking Box2D's tree would also walk every static solid near it.
  b2DynamicTree staticTriggers;
  uint64_t staticTriggersGeneration = 1;  // counts changes to `staticTriggers`
  // Static solids that no body has come near yet, by their pieces.
  b2DynamicTree dormantSolids;
  uint64_t dormantGeneration = 1;             // counts static solids put in `dormantSolids`
  size_t dormantCount = 0;                    // colliders with pieces in it
  std::vector<ColliderRecord*> waking;        // wakeSolidsNearBodies' list, kept for its storage
  std::vector<ColliderRecord*> visit, extra;  // syncColliders' lists, kept for their storage
  std::vector<FoundPair> overlapsNow;         // this step's overlaps, kept for their storage
  std::vector<LivePair> live;                 // by key
  uint64_t liveEdits = 0;                     // counts the times pairs left `live`
  std::vector<LivePair> spareLive;            // the last step's list, kept for its storage
  std::map<PairKey, int> touching;            // solid fixture contacts per pair
  std::vector<ContactEvent> contacts;         // begun in this step
  b2Body* ground = nullptr;
  bool stepping = false;
  float stepSeconds = 0.02f;  // the length of the step being taken

  explicit Impl(Engine& e) : engine(e) {
    b2BodyDef def;
    def.type = b2_staticBody;
    ground = world.CreateBody(&def);
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetAllowSleeping(false);
  }

  // -- Box2D callbacks: only note what happened; reports go out after the step.

  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    if (a->IsSensor() || b->IsSensor()) return false;  // overlaps are found by the world
    return b2ContactFilter::ShouldCollide(a, b);
  }

  void BeginContact(b2Contact* contact) override {
    ColliderRecord* ra = recOf(contact->GetFixtureA());
    ColliderRecord* rb = recOf(contact->GetFixtureB());
    if (!ra || !rb) return;
    if (ra->serial > rb->serial) std::swap(ra, rb);
    PairKey key{ra->serial, rb->serial};
    if (++touching[key] != 1) return;  // another fixture of the same colliders already touches
    ContactEvent e;
    e.key = key;
    e.a = ra->collider;
    e.b = rb->collider;
    if (ra->host) e.bodyA = ra->host->rb;
    if (rb->host) e.bodyB = rb->host->rb;
    b2WorldManifold m;
    contact->GetWorldManifold(&m);
    b2Vec2 p = contact->GetManifold()->pointCount > 0
                   ? m.points[0]
                   : contact->GetFixtureA()->GetBody()->GetPosition();
    float y = ra->collider->gameObject().position().y;
    e.point = {p.x, y, p.y};
    auto velocityAt = [&](ColliderRecord* r) {
      b2Body* body = r->host ? r->host->body : nullptr;
      if (!body) return Vec3{};
      b2Vec2 v = body->GetLinearVelocityFromWorldPoint(p);
      return Vec3{v.x, 0, v.y};
    };
    e.velocityA = velocityAt(ra);
    e.velocityB = velocityAt(rb);
    contacts.push_back(std::move(e));
  }

  void EndContact(b2Contact* contact) override {
    ColliderRecord* ra = recOf(contact->GetFixtureA());
    ColliderRecord* rb = recOf(contact->GetFixtureB());
    if (!ra || !rb) return;
    if (ra->serial > rb->serial) std::swap(ra, rb);
    auto it = touching.find({ra->serial, rb->serial});
    if (it != touching.end() && --it->second <= 0) touching.erase(it);
  }

  // -- Records

  template <class Rec>
  static auto findRec(std::vector<std::unique_ptr<Rec>>& list, uint64_t serial) {
    return std::lower_bound(
        list.begin(), list.end(), serial,
        [](const std::unique_ptr<Rec>& r, uint64_t s) { return r->serial < s; });
  }

  void destroyFixtures(ColliderRecord& rec) {
    for (b2Fixture* f : rec.fixtures)
      f->GetBody()->DestroyFixture(f);
    rec.fixtures.clear();
    if (rec.dormant) {
      for (ColliderRecord::StaticPiece& piece : rec.pieces)
        dormantSolids.DestroyProxy(piece.proxy);
      rec.dormant = false;
      --dormantCount;
    } else if (!rec.pieces.empty()) {
      for (ColliderRecord::StaticPiece& piece : rec.pieces)
        staticTriggers.DestroyProxy(piece.proxy);
      ++staticTriggersGeneration;
    }
    rec.pieces.clear();
    rec.nearby.clear();
    if (rec.host) {
      rec.host->massDirty = true;
      auto at = std::lower_bound(hosted.begin(), hosted.end(), &rec, bySerial);
      if (at != hosted.end() && *at == &rec) hosted.erase(at);
      auto trigger = std::lower_bound(hostedTriggers.begin(), hostedTriggers.end(), &rec, bySerial);
      if (trigger != hostedTriggers.end() && *trigger == &rec) hostedTriggers.erase(trigger);
    }
    rec.host = nullptr;
    rec.built = false;
  }

  /// Drops the collider's fixtures; the next step builds them again.
  void rebuildLater(ColliderRecord& rec) {
    destroyFixtures(rec);
    if (rec.waitingForBuild) return;
    rec.waitingForBuild = true;
    toBuild.push_back(&rec);
  }

  void watch(ColliderRecord& rec) {
    GameObject& object = rec.collider->gameObject();
    std::unique_ptr<PlacedObject>& place = placedObjects[&object];
    if (!place) {
      assert(!object.transformWatcher() && "another watcher on a collider's object?");
      place = std::make_unique<PlacedObject>();
      place->object = &object;
      place->movedList = &movedObjects;
      object.setTransformWatcher(place.get());
    }
    place->colliders.push_back(&rec);
    rec.place = place.get();
  }

  void unwatch(ColliderRecord& rec) {
    PlacedObject* place = rec.place;
    rec.place = nullptr;
    if (!place) return;
    std::erase(place->colliders, &rec);
    if (!place->colliders.empty()) return;
    place->object->setTransformWatcher(nullptr);
    if (place->queued) std::erase(movedObjects, place);
    placedObjects.erase(place->object);
  }

  /// The colliders on `top` and on the objects below it.
  void collidersAtOrBelow(const GameObject& top, std::vector<ColliderRecord*>& out) const {
    std::vector<const GameObject*> pending{&top};
    while (!pending.empty()) {
      const GameObject* o = pending.back();
      pending.pop_back();
      if (auto it = placedObjects.find(o); it != placedObjects.end())
        out.insert(out.end(), it->second->colliders.begin(), it->second->colliders.end());
      for (const auto& child : o->children())
        pending.push_back(child.get());
    }
  }

  BodyRecord* hostFor(const GameObject& object) const {
    for (const GameObject* o = &object; o; o = o->parent()) {
      auto it = bodyOfObject.find(o);
      if (it != bodyOfObject.end()) return it->second;
    }
    return nullptr;
  }

  void buildFixtures(ColliderRecord& rec, BodyRecord* host, const b2Transform& local) {
    Collider& c = *rec.collider;
    // Static shapes all sit on one ground body, placed in world coordinates: Box2D walks its
    // bodies every step, and a level has far more volumes than moving things.
    b2Body* body = host ? host->body : ground;
    rec.host = host;
    if (host) hosted.insert(std::upper_bound(hosted.begin(), hosted.end(), &rec, bySerial), &rec);
    rec.local = local;
    std::string unknownLayer;
    rec.shape = paramsOf(c, rec.kind, &unknownLayer);
    rec.built = true;
    if (!unknownLayer.empty() && !rec.reportedBadLayer) {
      rec.reportedBadLayer = true;
      engine.log().error(c.kindName() + " on " + c.gameObject().path() + ": layer \"" +
                         unknownLayer + "\" finds no free bit (a game has at most " +
                         std::to_string(kMaxCollisionLayers) + " layers); it is left out");
    }
    const b2Transform& shapeXf = local;
    const bool staticTrigger = rec.shape.trigger && !host;
    const bool dormantSolid = !rec.shape.trigger && !host && !rec.wokenOnce;

    b2FixtureDef fd = fixtureDefOf(rec);
    auto add = [&](const b2PolygonShape* polygon, const b2CircleShape* circle) {
      if (!staticTrigger && !dormantSolid) {
        fd.shape = polygon ? static_cast<const b2Shape*>(polygon) : circle;
        rec.fixtures.push_back(body->CreateFixture(&fd));
        return;
      }
      ColliderRecord::StaticPiece& piece = rec.pieces.emplace_back();
      piece.owner = &rec;
      piece.round = circle != nullptr;
      if (circle)
        piece.circle = *circle;
      else
        piece.polygon = *polygon;
      if (polygon && staticTrigger) place(piece.polygon, worldPlacement(), piece.placed);
    };

    Collider::Outline outline = c.shapeOutline();
    auto badShape = [&](const std::string& why) {
      if (rec.reportedBadShape) return;
      rec.reportedBadShape = true;
      engine.log().error(c.kindName() + " on " + c.gameObject().path() + ": " + why +
                         "; it takes no part in physics until that is mended");
    };
    if (outline.points.empty()) {
      if (!(outline.radius > 0) || !std::isfinite(outline.radius)) {
        badShape("radius must be above 0");
        return;
      }
      b2CircleShape circle;
      circle.m_radius = outline.radius;
      circle.m_p = b2Mul(shapeXf, toB2(outline.circleCenter));
      add(nullptr, &circle);
    } else {
      std::vector<b2Vec2> hull = convexHull(outline.points, 2.0f * b2_linearSlop);
      if (hull.empty() || polygonArea(hull.data(), hull.size()) < 1e-4f) {
        badShape("its outline encloses no area on the ground plane");
        return;
      }
      for (b2Vec2& v : hull)
        v = b2Mul(shapeXf, v);
      // Box2D polygons have at most 8 corners: a larger hull is cut into a fan of pieces
      // around its first corner, which covers it exactly.
      const size_t n = hull.size();
      for (size_t start = 1; start + 1 < n; start += b2_maxPolygonVertices - 2) {
        b2Vec2 piece[b2_maxPolygonVertices];
        size_t count = 0;
        piece[count++] = hull[0];
        for (size_t i = start; i < n && count < b2_maxPolygonVertices; ++i)
          piece[count++] = hull[i];
        if (count < 3 || polygonArea(piece, count) < 1e-5f) continue;
        b2PolygonShape poly;
        poly.Set(piece, static_cast<int32>(count));
        add(&poly, nullptr);
      }
    }
    if (host) host->massDirty = true;
    if (rec.shape.trigger && host)
      hostedTriggers.insert(
          std::upper_bound(hostedTriggers.begin(), hostedTriggers.end(), &rec, bySerial), &rec);
    // The pieces are all made before their places are taken: the tree keeps their addresses.
    auto insertPieces = [&](b2DynamicTree& tree) {
      for (ColliderRecord::StaticPiece& piece : rec.pieces) {
        b2AABB box;
        piece.shape().ComputeAABB(&box, worldPlacement(), 0);
        piece.proxy = tree.CreateProxy(box, &piece);
      }
    };
    if (staticTrigger) {
      insertPieces(staticTriggers);
      ++staticTriggersGeneration;
    }
    if (dormantSolid && !rec.pieces.empty()) {
      insertPieces(dormantSolids);
      rec.dormant = true;
      ++dormantCount;
      ++dormantGeneration;
    }
  }

  static b2FixtureDef fixtureDefOf(ColliderRecord& rec) {
    b2FixtureDef fd;
    fd.isSensor = rec.shape.trigger;
    fd.density = rec.shape.trigger ? 0.0f : 1.0f;
    // Box2D meets two fixtures when each one's mask holds the other's category.
    fd.filter.categoryBits = rec.shape.filter.layer;
    fd.filter.maskBits = static_cast<uint16>(~rec.shape.filter.passes);
    fd.friction = 0.3f;
    fd.restitution = 0;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&rec);
    return fd;
  }

  /// Makes a dormant static solid's pieces fixtures of the ground, as they would have been
  /// from the start; from now on it is built that way.
  void wake(ColliderRecord& rec) {
    b2FixtureDef fd = fixtureDefOf(rec);
    for (ColliderRecord::StaticPiece& piece : rec.pieces) {
      dormantSolids.DestroyProxy(piece.proxy);
      fd.shape = &piece.shape();
      rec.fixtures.push_back(ground->CreateFixture(&fd));
    }
    rec.pieces.clear();
    rec.dormant = false;
    rec.wokenOnce = true;
    --dormantCount;
  }

  /// Brings into Box2D every dormant static solid that a body could touch in the coming step.
  /// In one step a body's centre of mass moves at most Box2D's largest translation, and once
  /// more after a time of impact; its shapes stay within `reach` of that centre however it
  /// turns. Each body keeps a box a little larger than that, and looks again only when it
  /// leaves the box or when solids were put to sleep.
  void wakeSolidsNearBodies() {
    if (dormantCount == 0) return;
    for (auto& recPtr : bodies) {
      BodyRecord& rec = *recPtr;
      b2Body* body = rec.body;
      if (!body->GetFixtureList()) continue;
      const b2Vec2 center = body->GetWorldCenter();
      const float r = rec.reach + 2.0f * b2_maxTranslation + b2_aabbExtension;
      const b2AABB needed{center - b2Vec2(r, r), center + b2Vec2(r, r)};
      if (rec.awakeGeneration == dormantGeneration && rec.awakeBox.Contains(needed)) continue;
      // Widened by about eight steps' travel (at least a metre), so that a body on its way
      // looks again only every few steps.
      const b2Vec2 v = body->GetLinearVelocity();
      const float slack = widening(std::max(std::fabs(v.x), std::fabs(v.y)), 8.0f);
      rec.awakeBox = {needed.lowerBound - b2Vec2(slack, slack),
                      needed.upperBound + b2Vec2(slack, slack)};
      rec.awakeGeneration = dormantGeneration;
      staticProxies.clear();
      ProxyCollector found{&staticProxies};
      dormantSolids.Query(&found, rec.awakeBox);
      waking.clear();
      for (int32 proxy : staticProxies)
        waking.push_back(
            static_cast<ColliderRecord::StaticPiece*>(dormantSolids.GetUserData(proxy))->owner);
      if (waking.empty()) continue;
      // In serial order, so that Box2D gets the fixtures in the same order on every run.
      std::sort(waking.begin(), waking.end(), bySerial);
      waking.erase(std::unique(waking.begin(), waking.end()), waking.end());
      for (ColliderRecord* solid : waking)
        if (solid->dormant) wake(*solid);
      if (dormantCount == 0) return;
    }
  }

  /// The farthest any of the body's shapes reaches from its centre of mass.
  static float reachOf(const b2Body& body) {
    const b2Vec2 center = body.GetLocalCenter();
    b2Transform identity;
    identity.SetIdentity();
    float reach = 0;
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
      const b2Shape& shape = *f->GetShape();
      for (int32 child = 0; child < shape.GetChildCount(); ++child) {
        b2AABB box;
        shape.ComputeAABB(&box, identity, child);
        const b2Vec2 far(std::max(std::fabs(box.lowerBound.x - center.x),
                                  std::fabs(box.upperBound.x - center.x)),
                         std::max(std::fabs(box.lowerBound.y - center.y),
                                  std::fabs(box.upperBound.y - center.y)));
        reach = std::max(reach, far.Length());
      }
    }
    return reach;
  }

  void applyMass(BodyRecord& rec) {
    setMass(rec);
    rec.reach = reachOf(*rec.body);  // the centre and the shapes may have changed
  }

  void setMass(BodyRecord& rec) {
    RigidBody& rb = *rec.rb;
    rec.massDirty = false;
    rec.appliedMass = rb.mass;
    if (rec.body->GetType() != b2_dynamicBody) return;
    float mass = rb.mass;
    if (!(mass > 0) || !std::isfinite(mass)) {
      engine.log().error("RigidBody on " + rb.gameObject().path() +
                         ": mass must be above 0, found " + std::to_string(rb.mass) +
                         "; 1 is used");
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
      md.I = (md.I - md.mass * b2Dot(md.center, md.center)) * scale +
             mass * b2Dot(md.center, md.center);
      md.mass = mass;
    } else {
      // No solid shape: a disc of radius 0.5 turns about the origin.
      md.mass = mass;
      md.center.SetZero();
      md.I = 0.5f * mass * 0.25f;
    }
    rec.body->SetMassData(&md);
  }

  // -- Before the step: transforms and fields into Box2D

  void syncBodies() {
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

  void syncColliders() {
    // The colliders to look at, in serial order, so that Box2D gets its fixtures in the same
    // order on every run.
    // `hosted` is in serial order already: the others are sorted on their own and merged in.
    // A moved object's colliders that move with a body are in `hosted` anyway (the objects of
    // bodies move every step). Building a fixture may change `hosted`, so the list visited is
    // always a copy.
    extra.clear();
    for (ColliderRecord* rec : toBuild) {
      rec->waitingForBuild = false;
      extra.push_back(rec);
    }
    toBuild.clear();
    for (PlacedObject* place : movedObjects) {
      place->queued = false;
      for (ColliderRecord* rec : place->colliders)
        if (!rec->host) extra.push_back(rec);
    }
    movedObjects.clear();
    std::sort(extra.begin(), extra.end(), bySerial);
    visit.clear();
    std::set_union(extra.begin(), extra.end(), hosted.begin(), hosted.end(),
                   std::back_inserter(visit), bySerial);
    visit.erase(std::unique(visit.begin(), visit.end()), visit.end());
    for (ColliderRecord* rec : visit)
      syncCollider(*rec);
    for (auto& recPtr : bodies)
      if (recPtr->massDirty) applyMass(*recPtr);
#ifndef NDEBUG
    // What the watches skipped must indeed be where it was built.
    for (auto& recPtr : colliders) {
      ColliderRecord& rec = *recPtr;
      if (rec.host || !rec.built || !usable(rec.collider)) continue;
      const GameObject& o = rec.collider->gameObject();
      assert(o.position() == rec.seenPosition && o.rotation() == rec.seenRotation &&
             "a static collider moved without its watch noticing");
      assert(rec.shape == paramsOf(*rec.collider, rec.kind) &&
             "a static collider's shape changed in play without onFieldsChanged()");
    }
#endif
  }

  void syncCollider(ColliderRecord& rec) {
    Collider& c = *rec.collider;
    GameObject& o = c.gameObject();
    // Read before anything else: reading the placement is what arms its watch again.
    Vec3 pos = o.position();
    Quat rot = o.rotation();
    if (!usable(&c)) return;
    // A collider on its body's own object (a vehicle's box) has that body for its host for as
    // long as the body is there: removing a body unbuilds the colliders it carried.
    BodyRecord* host = rec.host && rec.host->object == &o ? rec.host : hostFor(o);
    bool sameShape = rec.built && rec.host == host && rec.shape == paramsOf(c, rec.kind);
    // A collider on its body's own object stands where the body does: the body was just placed
    // where code put the object, or the last step put the object where the body went.
    if (sameShape && host && host->object == &o) return;
    const bool sameTurn = rec.seen && rot == rec.seenRotation;
    if (sameShape && !host && sameTurn && pos == rec.seenPosition) return;
    if (!sameTurn) rec.seenTurn = b2Rot(angleOfYaw(yawOf(rot)));
    rec.seen = true;
    rec.seenPosition = pos;
    rec.seenRotation = rot;
    b2Transform placed(toB2(pos), rec.seenTurn);
    b2Transform local = host ? b2MulT(host->body->GetTransform(), placed) : placed;
    if (!sameShape || !nearlySame(rec.local, local)) {
      destroyFixtures(rec);
      buildFixtures(rec, host, local);
    }
  }

  void applyMoves(float dt) {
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

  // -- After the step: Box2D into transforms

  void writeBack() {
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

  // -- Trigger overlaps

  struct Candidates : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
      found.push_back(f);
      return true;
    }
  };

  /// How far to widen a box around something moving at `speed` so that it stays inside for
  /// about `steps` steps: that travel, at least a metre and at most `steps` metres.
  float widening(float speed, float steps) const {
    const float travel = steps * stepSeconds * std::fabs(speed);
    return std::isfinite(travel) ? std::clamp(travel, 1.0f, steps) : 1.0f;
  }

  /// Collects the proxies of one of the world's own trees whose fattened boxes meet a box, as
  /// Box2D's own tree would (they are fattened the same way).
  struct ProxyCollector {
    std::vector<int32>* found = nullptr;
    bool QueryCallback(int32 proxy) {
      found->push_back(proxy);
      return true;
    }
  };

  /// A shape that may overlap the one being looked at, and where it is.
  struct Candidate {
    ColliderRecord* record = nullptr;
    const b2Shape* shape = nullptr;
    const b2Transform* placed = nullptr;
    const PlacedPolygon* polygon = nullptr;  // a static trigger's, placed once for good
  };
  static const b2Transform& worldPlacement() {
    static const b2Transform identity = [] {
      b2Transform xf;
      xf.SetIdentity();
      return xf;
    }();
    return identity;
  }
  Candidate candidateOf(b2Fixture* f) const {
    return {recOf(f), f->GetShape(), &f->GetBody()->GetTransform()};
  }
  const ColliderRecord::StaticPiece* pieceOf(int32 staticTriggerProxy) const {
    return static_cast<const ColliderRecord::StaticPiece*>(
        staticTriggers.GetUserData(staticTriggerProxy));
  }
  static Candidate candidateOf(const ColliderRecord::StaticPiece& piece) {
    return {piece.owner, &piece.shape(), &worldPlacement(), piece.round ? nullptr : &piece.placed};
  }

  static bool samePart(const ColliderRecord& a, const ColliderRecord& b) {
    if (&a.collider->gameObject() == &b.collider->gameObject()) return true;
    return a.host && a.host == b.host;
  }

  /// Hints to the cache for the pass over the colliders that move, which finds each one's
  /// record, collider, object, fixture and list of nearby triggers out of the cache otherwise:
  /// a record some way ahead, and the parts of one nearer, whose record is in by then.
  static void prefetchColliders(const std::vector<ColliderRecord*>& list, size_t i) {
    constexpr size_t kRecordAhead = 8, kPartsAhead = 4;
    if (i + kRecordAhead < list.size()) {
      const char* record = reinterpret_cast<const char*>(list[i + kRecordAhead]);
      for (size_t line = 0; line < sizeof(ColliderRecord); line += 64)
        __builtin_prefetch(record + line);
    }
    if (i + kPartsAhead < list.size()) {
      const ColliderRecord& ahead = *list[i + kPartsAhead];
      __builtin_prefetch(ahead.collider);
      if (ahead.collider && ahead.collider->hasOwner())
        ahead.collider->gameObject().prefetchPlacement();
      if (!ahead.fixtures.empty()) __builtin_prefetch(ahead.fixtures.front());
      if (!ahead.nearby.empty()) __builtin_prefetch(ahead.nearby.front().triggers.data());
    }
  }

  /// Fills `found` with the pairs that overlap now, by key.
  void findOverlaps(std::vector<FoundPair>& found) {
    found.clear();
    Candidates& query = candidates;
    ProxyCollector triggerQuery;
    for (size_t at = 0; at < hosted.size(); ++at) {
      prefetchColliders(hosted, at);
      ColliderRecord& self = *hosted[at];
      if (self.fixtures.empty() || !usable(self.collider)) continue;
      if (!self.shape.trigger) self.nearby.resize(self.fixtures.size());
      for (size_t fixture = 0; fixture < self.fixtures.size(); ++fixture) {
        b2Fixture* f = self.fixtures[fixture];
        const b2Shape& selfShape = *f->GetShape();
        const b2Transform& selfPlaced = f->GetBody()->GetTransform();
        const bool selfPolygon = selfShape.GetType() == b2Shape::e_polygon;
        if (selfPolygon)
          place(static_cast<const b2PolygonShape&>(selfShape), selfPlaced, selfCorners);
        const ShapeAt selfAt{&selfShape, &selfPlaced, selfPolygon ? &selfCorners : nullptr};
        query.found.clear();
        near.clear();
        const b2AABB& box = f->GetAABB(0);
        if (self.shape.trigger) {
          world.QueryAABB(&query, box);
          for (b2Fixture* g : query.found)
            near.push_back(candidateOf(g));
          staticProxies.clear();
          triggerQuery.found = &staticProxies;
          staticTriggers.Query(&triggerQuery, box);
          for (int32 proxy : staticProxies)
            near.push_back(candidateOf(*pieceOf(proxy)));
        } else {
          // A solid pairs with triggers only. Any candidate set holding every shape that
          // truly overlaps gives the same pairs: the exact test below decides.
          ColliderRecord::NearbyTriggers& around = self.nearby[fixture];
          if (around.generation != staticTriggersGeneration || !around.widened.Contains(box)) {
            // Widened along each axis by about sixteen steps' travel at its speed (at least a
            // metre), so that the next several steps ask no tree at all, and no wider across
            // its way than it needs.
            const b2Vec2 v = f->GetBody()->GetLinearVelocity();
            const b2Vec2 widen(widening(v.x, 16.0f), widening(v.y, 16.0f));
            around.widened.lowerBound = box.lowerBound - widen;
            around.widened.upperBound = box.upperBound + widen;
            around.generation = staticTriggersGeneration;
            around.triggers.clear();
            staticProxies.clear();
            triggerQuery.found = &staticProxies;
            staticTriggers.Query(&triggerQuery, around.widened);
            for (int32 proxy : staticProxies) {
              const ColliderRecord::StaticPiece& piece = *pieceOf(proxy);
              const ColliderRecord& owner = *piece.owner;
              around.triggers.push_back({staticTriggers.GetFatAABB(proxy), &piece, owner.collider,
                                         &owner.collider->gameObject(), owner.serial,
                                         owner.shape.filter, piece.round, piece.placed});
            }
          }
          // A static trigger has no body, so it is never part of the same body as this solid,
          // and only this solid's side finds the pair.
          const GameObject& selfObject = self.collider->gameObject();
          for (const ColliderRecord::NearbyTriggers::Near& trigger : around.triggers) {
            if (!b2TestOverlap(trigger.fattened, box) || trigger.object == &selfObject ||
                !layersMeet(self.shape.filter, trigger.filter))
              continue;
            // The piece itself is read only if the search has to decide.
            const ColliderRecord::StaticPiece& piece = *trigger.piece;
            const ShapeAt otherAt{&piece.shape(), &worldPlacement(),
                                  trigger.round ? nullptr : &trigger.polygon};
            if (!shapesOverlap(selfAt, otherAt) || !usable(trigger.collider)) continue;
            if (self.serial < trigger.serial)
              found.push_back({{self.serial, trigger.serial}, self.collider, trigger.collider});
            else
              found.push_back({{trigger.serial, self.serial}, trigger.collider, self.collider});
          }
          for (ColliderRecord* other : hostedTriggers)
            for (b2Fixture* g : other->fixtures) {
              b2AABB fattened = g->GetAABB(0);
              const b2Vec2 margin(b2_aabbExtension, b2_aabbExtension);
              fattened.lowerBound -= margin;
              fattened.upperBound += margin;
              if (b2TestOverlap(fattened, box)) near.push_back(candidateOf(g));
            }
        }
        for (const Candidate& candidate : near) {
          ColliderRecord* other = candidate.record;
          if (!other || other == &self) continue;
          if (!self.shape.trigger && !other->shape.trigger)
            continue;  // solids are Box2D's business
          if (samePart(self, *other) || !layersMeet(self.shape.filter, other->shape.filter) ||
              !usable(other->collider))
            continue;
          // Two colliders with bodies find each other twice; keep the finding of the
          // earlier-made one.
          if (other->host && other->serial < self.serial) continue;
          ShapeAt otherAt{candidate.shape, candidate.placed, candidate.polygon};
          if (!otherAt.polygon && selfPolygon && candidate.shape->GetType() == b2Shape::e_polygon) {
            place(static_cast<const b2PolygonShape&>(*candidate.shape), *candidate.placed,
                  otherCorners);
            otherAt.polygon = &otherCorners;
          }
          if (!shapesOverlap(selfAt, otherAt)) continue;
          ColliderRecord* a = &self;
          ColliderRecord* b = other;
          if (a->serial > b->serial) std::swap(a, b);
          found.push_back({{a->serial, b->serial}, a->collider, b->collider});
        }
      }
    }
    std::sort(found.begin(), found.end(),
              [](const FoundPair& x, const FoundPair& y) { return x.key < y.key; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const FoundPair& x, const FoundPair& y) { return x.key == y.key; }),
                found.end());
  }

  // findOverlaps' scratch lists
  Candidates candidates;
  PlacedPolygon selfCorners, otherCorners;
  std::vector<Candidate> near;
  std::vector<int32> staticProxies;  // wakeSolidsNearBodies' too

  // -- Delivery

  /// Calls `report` on every component that hears about `self`'s collider and has a handler
  /// for `which`, while `stillOn` holds (a report may deactivate or destroy anything).
  template <class Report, class Still>
  void deliver(Collider& self, Component::Report which, Report report, Still stillOn) {
    GameObject* objects[2] = {&self.gameObject(), nullptr};
    if (RigidBody* rb = self.attachedRigidBody(); rb && &rb->gameObject() != objects[0])
      objects[1] = &rb->gameObject();
    for (GameObject* o : objects) {
      if (!o) continue;
      ObjectRef guard(o);
      size_t n = o->components().size();
      for (size_t i = 0; i < n && guard && i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        if (!c->hears(which)) continue;  // its handler would do nothing
        if (!stillOn()) return;
        report(*c);
      }
    }
  }

  void sendExit(LivePair& pair) {
    Collider* a = pair.a.get();
    Collider* b = pair.b.get();
    if (!a || !b) return;  // the other side is gone for good: nothing to name
    if (pair.enteredA && usable(a)) {
      Ref<Collider> other = pair.b;
      deliver(
          *a, Component::kTriggerExit,
          [&](Component& c) {
            if (Collider* o = other.get()) c.onTriggerExit(*o);
          },
          [&] { return usable(pair.a.get()) && other.get(); });
    }
    if (pair.enteredB && usable(pair.b.get()) && pair.a.get()) {
      Ref<Collider> other = pair.a;
      deliver(
          *pair.b.get(), Component::kTriggerExit,
          [&](Component& c) {
            if (Collider* o = other.get()) c.onTriggerExit(*o);
          },
          [&] { return usable(pair.b.get()) && other.get(); });
    }
  }

  template <class Send>
  void sendBoth(LivePair& pair, Component::Report which, Send send, bool markEntered) {
    auto both = [&] { return usable(pair.a.get()) && usable(pair.b.get()); };
    if (!both()) return;
    if (markEntered) pair.enteredA = true;
    deliver(
        *pair.a.get(), which, [&](Component& c) { send(c, *pair.b.get()); }, both);
    if (!both()) return;
    if (markEntered) pair.enteredB = true;
    deliver(
        *pair.b.get(), which, [&](Component& c) { send(c, *pair.a.get()); }, both);
  }

  /// Ends pairs with a side that is no longer usable; the other side gets its exit.
  void retire() {
    for (bool changed = true; changed;) {
      changed = false;
      std::vector<LivePair> ended;
      std::erase_if(live, [&](LivePair& p) {
        if (usable(p.a.get()) && usable(p.b.get())) return false;
        ended.push_back(p);
        return true;
      });
      if (!ended.empty()) ++liveEdits;
      for (LivePair& p : ended) {
        changed = true;
        sendExit(p);
      }
    }
  }

  // report()'s lists, kept between steps for their storage. A report taken out while the
  // handlers run leaves them empty, so a nested call would only allocate its own.
  struct ReportLists {
    std::vector<LivePair> exits;
    std::vector<size_t> enters, stays;
    std::vector<PairKey> enterKeys, stayKeys;
    std::vector<ContactEvent> begun;
  };
  ReportLists spareLists;

  void report() {
    ReportLists lists = std::move(spareLists);
    spareLists = {};
    std::vector<FoundPair>& found = overlapsNow;
    findOverlaps(found);
    std::vector<LivePair> now = std::move(spareLive);
    now.clear();
    std::vector<LivePair>& exits = lists.exits;
    std::vector<size_t>& enters = lists.enters;
    std::vector<size_t>& stays = lists.stays;
    exits.clear();
    enters.clear();
    stays.clear();
    size_t i = 0, j = 0;
    while (i < live.size() || j < found.size()) {
      if (j == found.size() || (i < live.size() && live[i].key < found[j].key)) {
        exits.push_back(std::move(live[i++]));
      } else if (i == live.size() || found[j].key < live[i].key) {
        enters.push_back(now.size());
        stays.push_back(now.size());
        now.push_back({found[j].key, found[j].a, found[j].b});
        ++j;
      } else {
        stays.push_back(now.size());
        now.push_back(std::move(live[i++]));
        ++j;
      }
    }
    found.clear();
    spareLive = std::move(live);
    live = std::move(now);
    // `stays` was filled in the order of `live`, which is by key.
    std::vector<ContactEvent>& begun = lists.begun;
    begun.clear();
    begun.swap(contacts);
    std::stable_sort(begun.begin(), begun.end(),
                     [](const ContactEvent& x, const ContactEvent& y) { return x.key < y.key; });

    // Handlers may change anything, even end pairs that are still to be reported: once a
    // pair has left `live`, the rest are looked up by key instead of taken by index.
    ++liveEdits;
    const uint64_t liveAsMerged = liveEdits;
    auto liveByKey = [&](PairKey key) -> LivePair* {
      auto it = std::lower_bound(live.begin(), live.end(), key,
                                 [](const LivePair& p, PairKey k) { return p.key < k; });
      return it != live.end() && it->key == key ? &*it : nullptr;
    };
    auto liveAt = [&](size_t index, PairKey key) -> LivePair* {
      return liveEdits == liveAsMerged ? &live[index] : liveByKey(key);
    };
    std::vector<PairKey>& enterKeys = lists.enterKeys;
    std::vector<PairKey>& stayKeys = lists.stayKeys;
    enterKeys.clear();
    stayKeys.clear();
    for (size_t k : enters)
      enterKeys.push_back(live[k].key);
    for (size_t k : stays)
      stayKeys.push_back(live[k].key);

    if (!touchListeners.empty()) {
      auto listeners = touchListeners;  // a listener may remove itself
      auto tell = [&](Collider* a, Collider* b) {
        if (!a || !b) return;
        for (auto& [id, listener] : listeners)
          listener(*a, *b);
      };
      for (PairKey key : enterKeys)
        if (LivePair* p = liveByKey(key)) tell(p->a.get(), p->b.get());
      for (ContactEvent& e : begun)
        tell(e.a.get(), e.b.get());
    }

    for (LivePair& p : exits)
      sendExit(p);
    for (size_t k = 0; k < enters.size(); ++k)
      if (LivePair* p = liveAt(enters[k], enterKeys[k]))
        sendBoth(
            *p, Component::kTriggerEnter,
            [](Component& c, Collider& other) { c.onTriggerEnter(other); }, true);
    for (size_t k = 0; k < stays.size(); ++k)
      if (LivePair* p = liveAt(stays[k], stayKeys[k]))
        sendBoth(
            *p, Component::kTriggerStay,
            [](Component& c, Collider& other) { c.onTriggerStay(other); }, false);
    for (ContactEvent& e : begun) {
      auto both = [&] { return usable(e.a.get()) && usable(e.b.get()); };
      if (!both()) continue;
      Collision toA{e.b.get(), e.bodyB.get(), e.point, e.velocityB - e.velocityA};
      deliver(
          *e.a.get(), Component::kCollisionEnter, [&](Component& c) { c.onCollisionEnter(toA); },
          both);
      if (!both()) continue;
      Collision toB{e.a.get(), e.bodyA.get(), e.point, e.velocityA - e.velocityB};
      deliver(
          *e.b.get(), Component::kCollisionEnter, [&](Component& c) { c.onCollisionEnter(toB); },
          both);
    }
    retire();
    exits.clear();
    begun.clear();
    spareLists = std::move(lists);
  }
};

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

int PhysicsWorld::addTouchListener(std::function<void(Collider&, Collider&)> listener) {
  int id = impl_->nextTouchListener++;
  impl_->touchListeners.emplace_back(id, std::move(listener));
  return id;
}

void PhysicsWorld::removeTouchListener(int id) {
  std::erase_if(impl_->touchListeners, [id](const auto& entry) { return entry.first == id; });
}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the world (none should) must not reach back into it.
  for (auto& rec : impl_->bodies) {
    rec->rb->record_ = nullptr;
    rec->rb->world_ = nullptr;
  }
  for (auto& rec : impl_->colliders) {
    rec->collider->record_ = nullptr;
    rec->collider->world_ = nullptr;
  }
  for (auto& [object, place] : impl_->placedObjects)
    place->object->setTransformWatcher(nullptr);
}

void PhysicsWorld::fixedStep(float dt) {
  assert(dt > 0 && "physics step with time scale 0?");
  Impl& w = *impl_;
  w.syncBodies();
  w.syncColliders();
  w.applyMoves(dt);
  w.stepSeconds = dt;
  w.wakeSolidsNearBodies();
  w.stepping = true;
  w.world.Step(dt, 8, 3);
  w.stepping = false;
  w.writeBack();
  w.report();
}

void PhysicsWorld::lateStep() {
  // Exits owed for what was switched off or destroyed during the frame, while the gone side
  // can still be named.
  impl_->retire();
}

void PhysicsWorld::sceneEnding(Scene&) {
  // Nothing reports across a scene change.
  impl_->live.clear();
  ++impl_->liveEdits;
  impl_->contacts.clear();
}

bool PhysicsWorld::overlaps(const Collider& a, const Collider& b) {
  if (!usable(&a) || !usable(&b) || &a == &b) return false;
  auto shapesOf = [](const Collider& c, std::vector<std::unique_ptr<b2Shape>>& out) {
    Collider::Outline o = c.shapeOutline();
    if (o.points.empty()) {
      if (!(o.radius > 0)) return;
      auto circle = std::make_unique<b2CircleShape>();
      circle->m_radius = o.radius;
      circle->m_p = toB2(o.circleCenter);
      out.push_back(std::move(circle));
      return;
    }
    std::vector<b2Vec2> hull = convexHull(o.points, 2.0f * b2_linearSlop);
    for (size_t start = 1; hull.size() >= 3 && start + 1 < hull.size();
         start += b2_maxPolygonVertices - 2) {
      b2Vec2 piece[b2_maxPolygonVertices];
      size_t count = 0;
      piece[count++] = hull[0];
      for (size_t i = start; i < hull.size() && count < b2_maxPolygonVertices; ++i)
        piece[count++] = hull[i];
      if (count < 3 || polygonArea(piece, count) < 1e-5f) continue;
      auto poly = std::make_unique<b2PolygonShape>();
      poly->Set(piece, static_cast<int32>(count));
      out.push_back(std::move(poly));
    }
  };
  std::vector<std::unique_ptr<b2Shape>> sa, sb;
  shapesOf(a, sa);
  shapesOf(b, sb);
  b2Transform xa = transformOf(a.gameObject()), xb = transformOf(b.gameObject());
  for (auto& s : sa)
    for (auto& t : sb)
      if (b2TestOverlap(s.get(), 0, t.get(), 0, xa, xb)) return true;
  return false;
}

uint64_t PhysicsWorld::nextSerial() {
  return ++impl_->nextSerial;
}

void PhysicsWorld::addBody(RigidBody& rb) {
  Impl& w = *impl_;
  assert(!w.stepping && "bodies can't be added from inside the physics step");
  if (rb.record_) return;
  if (rb.serial_ == 0) rb.serial_ = ++w.nextSerial;
  GameObject& object = rb.gameObject();
  if (w.bodyOfObject.contains(&object)) {
    w.engine.log().error("RigidBody on " + object.path() +
                         ": the object already has a rigid body; this one is ignored");
    return;
  }
  auto rec = std::make_unique<BodyRecord>();
  rec->rb = &rb;
  rec->serial = rb.serial_;
  rec->object = &object;
  b2BodyDef def;
  def.type = rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
  Vec3 pos = object.position();
  Quat rot = object.rotation();
  def.position = toB2(pos);
  def.angle = angleOfYaw(yawOf(rot));
  def.linearDamping = std::max(0.0f, rb.linearDamping);
  def.angularDamping = std::max(0.0f, rb.angularDamping);
  rec->body = w.world.CreateBody(&def);
  rec->placed = true;
  rec->lastPosition = pos;
  rec->lastRotation = rot;
  rec->lastYaw = yawOf(rot);
  rb.record_ = rec.get();
  rb.world_ = this;
  w.bodyOfObject[&object] = rec.get();
  // Colliders that were static or on an outer body now move with this one: only those at or
  // below its object can be.
  std::vector<ColliderRecord*> rehosted;
  w.collidersAtOrBelow(object, rehosted);
  for (ColliderRecord* c : rehosted)
    if (c->built && w.hostFor(c->collider->gameObject()) != c->host) w.rebuildLater(*c);
  w.bodies.insert(Impl::findRec(w.bodies, rec->serial), std::move(rec));
}

void PhysicsWorld::removeBody(RigidBody& rb) {
  Impl& w = *impl_;
  assert(!w.stepping && "bodies can't be removed from inside the physics step");
  BodyRecord* rec = rb.record_;
  if (!rec) return;
  // Every collider with a body is in `hosted`; rebuilding one takes it out of there.
  std::vector<ColliderRecord*> carried;
  for (ColliderRecord* c : w.hosted)
    if (c->host == rec) carried.push_back(c);
  for (ColliderRecord* c : carried)
    w.rebuildLater(*c);
  w.world.DestroyBody(rec->body);
  w.bodyOfObject.erase(rec->object);
  rb.record_ = nullptr;
  auto it = Impl::findRec(w.bodies, rec->serial);
  if (it != w.bodies.end() && it->get() == rec) w.bodies.erase(it);
}

void PhysicsWorld::addCollider(Collider& c) {
  Impl& w = *impl_;
  assert(!w.stepping && "colliders can't be added from inside the physics step");
  if (c.record_) return;
  if (c.serial_ == 0) c.serial_ = ++w.nextSerial;
  auto rec = std::make_unique<ColliderRecord>();
  rec->collider = &c;
  rec->serial = c.serial_;
  rec->kind = kindOf(c);
  c.record_ = rec.get();
  c.world_ = this;
  w.watch(*rec);
  w.rebuildLater(*rec);
  w.colliders.insert(Impl::findRec(w.colliders, rec->serial), std::move(rec));
}

void PhysicsWorld::removeCollider(Collider& c) {
  Impl& w = *impl_;
  assert(!w.stepping && "colliders can't be removed from inside the physics step");
  ColliderRecord* rec = c.record_;
  if (!rec) return;
  w.destroyFixtures(*rec);
  w.unwatch(*rec);
  if (rec->waitingForBuild) std::erase(w.toBuild, rec);
  c.record_ = nullptr;
  auto it = Impl::findRec(w.colliders, rec->serial);
  if (it != w.colliders.end() && it->get() == rec) w.colliders.erase(it);
}

void PhysicsWorld::reshapeCollider(Collider& c) {
  assert(!impl_->stepping && "a collider can't be reshaped from inside the physics step");
  if (ColliderRecord* rec = c.record_) impl_->rebuildLater(*rec);
}

void PhysicsWorld::setKinematic(RigidBody& rb, bool kinematic) {
  BodyRecord* rec = rb.record_;
  if (!rec) return;
  b2BodyType want = kinematic ? b2_kinematicBody : b2_dynamicBody;
  if (rec->body->GetType() == want) return;
  rec->body->SetType(want);
  if (kinematic) {
    rec->body->SetLinearVelocity(b2Vec2(0, 0));
    rec->body->SetAngularVelocity(0);
  }
  rec->massDirty = true;
  impl_->applyMass(*rec);
}

void PhysicsWorld::movePosition(RigidBody& rb, Vec3 world) {
  if (BodyRecord* rec = rb.record_) {
    rec->moving = true;
    rec->moveTarget = world;
  }
}

void PhysicsWorld::moveRotation(RigidBody& rb, Quat world) {
  if (BodyRecord* rec = rb.record_) {
    rec->turning = true;
    rec->turnTargetYaw = yawOf(world);
  }
}

// ---------------------------------------------------------------------------------------------
// Components

void RigidBody::setKinematic(bool kinematic) {
  isKinematic = kinematic;
  if (world_) world_->setKinematic(*this, kinematic);
}

void RigidBody::movePosition(Vec3 world) {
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
  return {v.x, 0, v.y};
}

void RigidBody::setVelocity(Vec3 v) {
  b2Body* b = simulated(record_);
  if (b && b->GetType() == b2_dynamicBody) b->SetLinearVelocity(toB2(v));
}

float RigidBody::angularVelocity() const {
  b2Body* b = simulated(record_);
  if (!b) return 0;
  return yawOfAngle(b->GetAngularVelocity());
}

void RigidBody::setAngularVelocity(float degreesPerSecond) {
  b2Body* b = simulated(record_);
  if (b && b->GetType() == b2_dynamicBody) b->SetAngularVelocity(angleOfYaw(degreesPerSecond));
}

void RigidBody::addForce(Vec3 force) {
  if (b2Body* b = simulated(record_)) b->ApplyForceToCenter(toB2(force), true);
}

void RigidBody::addTorque(float torque) {
  if (b2Body* b = simulated(record_)) b->ApplyTorque(-torque, true);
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

RigidBody* Collider::attachedRigidBody() const {
  if (!hasOwner()) return nullptr;
  // Asked for every report: a comparison of exact types (RigidBody is final) spares the
  // general cast on each component of each ancestor.
  for (GameObject* o = &gameObject(); o; o = o->parent())
    for (auto& c : o->components()) {
      Component& component = *c;
      if (typeid(component) != typeid(RigidBody)) continue;
      if (auto& rb = static_cast<RigidBody&>(component); rb.isActiveAndEnabled()) return &rb;
    }
  return nullptr;
}

void Collider::onCreate() {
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
  if (world_) world_->reshapeCollider(*this);
}

RC_REGISTER_COMPONENT(RigidBody, [](auto& k) {
  k.field("isKinematic", &RigidBody::isKinematic);
  k.field("mass", &RigidBody::mass);
  k.field("linearDamping", &RigidBody::linearDamping);
  k.field("angularDamping", &RigidBody::angularDamping);
});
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
