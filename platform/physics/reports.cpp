// The reports of a step. Box2D's callbacks only note the contacts that began and ended;
// after the step, the pairs found overlapping are merged with those that were, and the exits,
// enters, stays and collision enters go out in that order, pairs by key.

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/physics/world_impl.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Box2D callbacks: only note what happened; reports go out after the step

bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  if (a->IsSensor() || b->IsSensor()) return false;  // overlaps are found by the world
  return b2ContactFilter::ShouldCollide(a, b);
}

void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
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

void PhysicsWorld::Impl::EndContact(b2Contact* contact) {
  ColliderRecord* ra = recOf(contact->GetFixtureA());
  ColliderRecord* rb = recOf(contact->GetFixtureB());
  if (!ra || !rb) return;
  if (ra->serial > rb->serial) std::swap(ra, rb);
  auto it = touching.find({ra->serial, rb->serial});
  if (it != touching.end() && --it->second <= 0) touching.erase(it);
}

// ---------------------------------------------------------------------------------------------
// Delivery

/// Calls `report` on every component that hears about `self`'s collider and has a handler
/// for `which`, while `stillOn` holds (a report may deactivate or destroy anything).
template <class Report, class Still>
void PhysicsWorld::Impl::deliver(Collider& self, Component::Report which, Report report,
                                 Still stillOn) {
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

void PhysicsWorld::Impl::sendExit(LivePair& pair) {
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
void PhysicsWorld::Impl::sendBoth(LivePair& pair, Component::Report which, Send send,
                                  bool markEntered) {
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
void PhysicsWorld::Impl::retire() {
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

void PhysicsWorld::Impl::report() {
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

}  // namespace engine
