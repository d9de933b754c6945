#pragma once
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
//
// Private to the physics world: nothing outside platform/physics includes this file. The
// world's parts, each in its own file:
//   world.cpp           PhysicsWorld itself: the step, and bodies and colliders joining and
//                       leaving (their records and the watches on their objects)
//   collider_shapes.cpp colliders into Box2D: shapes, fixtures, and syncing them each step
//   bodies.cpp          bodies into Box2D before the step and back into transforms after it
//   static_trees.cpp    the world's own trees of static triggers and dormant static solids
//   overlap_search.cpp  the trigger overlaps of a step
//   reports.cpp         Box2D's contact callbacks and the delivery of every report
//   components.cpp      RigidBody, Collider, the shapes' outlines and their registration

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/physics/records.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Conversions

inline b2Vec2 toB2(Vec3 v) {
  return {v.x, v.z};
}
inline float angleOfYaw(float yawDegrees) {
  return -yawDegrees * kDegToRad;
}
inline float yawOfAngle(float angle) {
  return -angle * kRadToDeg;
}

inline bool objectDestroying(const GameObject& object) {
  if (const Scene* scene = object.scene(); scene && !scene->objectDestroysPending()) return false;
  for (const GameObject* o = &object; o; o = o->parent())
    if (o->destroyPending()) return true;
  return false;
}

/// Enabled, on an active object, and not on its way out.
inline bool usable(const Collider* c) {
  return c && c->enabled() && c->hasOwner() && c->gameObject().activeInHierarchy() &&
         !c->destroyPending() && !objectDestroying(c->gameObject());
}

inline bool bySerial(const ColliderRecord* a, const ColliderRecord* b) {
  return a->serial < b->serial;
}

inline ColliderRecord* recOf(b2Fixture* f) {
  return reinterpret_cast<ColliderRecord*>(f->GetUserData().pointer);
}

/// Which of the world's shapes a collider is (collider_shapes.cpp).
ShapeKind kindOf(const Collider& c);

// ---------------------------------------------------------------------------------------------
// Pairs and contacts, as the overlap search finds them and the reports deliver them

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

// ---------------------------------------------------------------------------------------------
// The world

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

  explicit Impl(Engine& e);

  // -- Box2D callbacks: only note what happened; reports go out after the step (reports.cpp).

  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

  // -- Records (world.cpp)

  template <class Rec>
  static auto findRec(std::vector<std::unique_ptr<Rec>>& list, uint64_t serial) {
    return std::lower_bound(
        list.begin(), list.end(), serial,
        [](const std::unique_ptr<Rec>& r, uint64_t s) { return r->serial < s; });
  }

  void rebuildLater(ColliderRecord& rec);
  void watch(ColliderRecord& rec);
  void unwatch(ColliderRecord& rec);
  void collidersAtOrBelow(const GameObject& top, std::vector<ColliderRecord*>& out) const;

  BodyRecord* hostFor(const GameObject& object) const {
    for (const GameObject* o = &object; o; o = o->parent()) {
      auto it = bodyOfObject.find(o);
      if (it != bodyOfObject.end()) return it->second;
    }
    return nullptr;
  }

  // -- A collider's shapes in Box2D, and before the step (collider_shapes.cpp)

  void destroyFixtures(ColliderRecord& rec);
  void buildFixtures(ColliderRecord& rec, BodyRecord* host, const b2Transform& local);
  static b2FixtureDef fixtureDefOf(ColliderRecord& rec);
  void syncColliders();
  void syncCollider(ColliderRecord& rec);

  // -- The static trees (static_trees.cpp)

  void insertPieces(ColliderRecord& rec, bool staticTrigger, bool dormantSolid);
  void removePieces(ColliderRecord& rec);
  void wake(ColliderRecord& rec);
  void wakeSolidsNearBodies();

  // -- Bodies: before the step, fields and transforms into Box2D; after it, Box2D into
  // transforms (bodies.cpp)

  static float reachOf(const b2Body& body);
  void applyMass(BodyRecord& rec);
  void setMass(BodyRecord& rec);
  void syncBodies();
  void applyMoves(float dt);
  void writeBack();

  // -- Trigger overlaps (overlap_search.cpp)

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

  void findOverlaps(std::vector<FoundPair>& found);

  // findOverlaps' scratch lists
  Candidates candidates;
  PlacedPolygon selfCorners, otherCorners;
  std::vector<Candidate> near;
  std::vector<int32> staticProxies;  // wakeSolidsNearBodies' too

  // -- Delivery (reports.cpp)

  template <class Report, class Still>
  void deliver(Collider& self, Component::Report which, Report report, Still stillOn);
  void sendExit(LivePair& pair);
  template <class Send>
  void sendBoth(LivePair& pair, Component::Report which, Send send, bool markEntered);
  void retire();

  // report()'s lists, kept between steps for their storage. A report taken out while the
  // handlers run leaves them empty, so a nested call would only allocate its own.
  struct ReportLists {
    std::vector<LivePair> exits;
    std::vector<size_t> enters, stays;
    std::vector<PairKey> enterKeys, stayKeys;
    std::vector<ContactEvent> begun;
  };
  ReportLists spareLists;

  void report();
};

}  // namespace engine
