// Colliders into Box2D: what a collider's shape is made of, its fixtures (or, for a static one,
// its pieces in the world's own trees), and the pass before each step that builds again what
// changed. The one-off overlap test of two colliders builds the same shapes on its own.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/convex_hull.h"
#include "platform/physics/world_impl.h"

namespace engine {

namespace {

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

/// The collider's outline in Box2D's plane: see convex_hull.h.
std::vector<b2Vec2> convexHull(const std::vector<Vec3>& points, float weld) {
  std::vector<b2Vec2> hull;
  for (Vec2 v : convexHullOnGround(points, weld))
    hull.push_back({v.x, v.y});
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

b2Transform transformOf(const GameObject& object) {
  Vec3 p = object.position();
  return b2Transform(toB2(p), b2Rot(angleOfYaw(yawOf(object.rotation()))));
}

bool nearlySame(const b2Transform& a, const b2Transform& b) {
  const float eps = 1e-4f;
  return std::fabs(a.p.x - b.p.x) < eps && std::fabs(a.p.y - b.p.y) < eps &&
         std::fabs(a.q.s - b.q.s) < eps && std::fabs(a.q.c - b.q.c) < eps;
}

}  // namespace

ShapeKind kindOf(const Collider& c) {
  if (dynamic_cast<const BoxCollider*>(&c)) return ShapeKind::Box;
  if (dynamic_cast<const CircleCollider*>(&c)) return ShapeKind::Circle;
  if (dynamic_cast<const MeshCollider*>(&c)) return ShapeKind::Mesh;
  return ShapeKind::Other;
}

void PhysicsWorld::Impl::destroyFixtures(ColliderRecord& rec) {
  for (b2Fixture* f : rec.fixtures)
    f->GetBody()->DestroyFixture(f);
  rec.fixtures.clear();
  removePieces(rec);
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

void PhysicsWorld::Impl::buildFixtures(ColliderRecord& rec, BodyRecord* host,
                                       const b2Transform& local) {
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
    engine.log().error(c.kindName() + " on " + c.gameObject().path() + ": layer \"" + unknownLayer +
                       "\" finds no free bit (a game has at most " +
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
  insertPieces(rec, staticTrigger, dormantSolid);
}

b2FixtureDef PhysicsWorld::Impl::fixtureDefOf(ColliderRecord& rec) {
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

void PhysicsWorld::Impl::syncColliders() {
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

void PhysicsWorld::Impl::syncCollider(ColliderRecord& rec) {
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

}  // namespace engine
