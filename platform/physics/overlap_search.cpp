// The trigger overlaps of a step. Every collider that moves with a body looks around itself:
// a trigger in Box2D's tree and in the world's tree of static triggers, a solid among the
// static triggers cached near it and the triggers that move; an exact shape test decides.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/world_impl.h"

namespace engine {

namespace {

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

/// Hints to the cache for the pass over the colliders that move, which finds each one's
/// record, collider, object, fixture and list of nearby triggers out of the cache otherwise:
/// a record some way ahead, and the parts of one nearer, whose record is in by then.
void prefetchColliders(const std::vector<ColliderRecord*>& list, size_t i) {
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

}  // namespace

/// Fills `found` with the pairs that overlap now, by key.
void PhysicsWorld::Impl::findOverlaps(std::vector<FoundPair>& found) {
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
        if (!self.shape.trigger && !other->shape.trigger) continue;  // solids are Box2D's business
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

}  // namespace engine
