// The world's own trees of static shapes, beside Box2D's. A static trigger's pieces live in
// `staticTriggers` for good; a static solid's wait in `dormantSolids` until a body comes near
// enough to touch it, and then become fixtures of the ground (records.h says why).

#include <algorithm>
#include <cmath>

#include "platform/physics/world_impl.h"

namespace engine {

/// Puts a static collider's pieces, all made, in their tree: a trigger's in `staticTriggers`,
/// a solid's that no body has come near yet in `dormantSolids`.
void PhysicsWorld::Impl::insertPieces(ColliderRecord& rec, bool staticTrigger, bool dormantSolid) {
  // The pieces are all made before their places are taken: the tree keeps their addresses.
  auto insert = [&](b2DynamicTree& tree) {
    for (ColliderRecord::StaticPiece& piece : rec.pieces) {
      b2AABB box;
      piece.shape().ComputeAABB(&box, worldPlacement(), 0);
      piece.proxy = tree.CreateProxy(box, &piece);
    }
  };
  if (staticTrigger) {
    insert(staticTriggers);
    ++staticTriggersGeneration;
  }
  if (dormantSolid && !rec.pieces.empty()) {
    insert(dormantSolids);
    rec.dormant = true;
    ++dormantCount;
    ++dormantGeneration;
  }
}

/// Takes a static collider's pieces out of the tree they are in.
void PhysicsWorld::Impl::removePieces(ColliderRecord& rec) {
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
}

/// Makes a dormant static solid's pieces fixtures of the ground, as they would have been
/// from the start; from now on it is built that way.
void PhysicsWorld::Impl::wake(ColliderRecord& rec) {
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
void PhysicsWorld::Impl::wakeSolidsNearBodies() {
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

}  // namespace engine
