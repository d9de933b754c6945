// PhysicsWorld itself: the fixed step in its order, and bodies and colliders joining and
// leaving the world (their records, and the watches on the objects that carry colliders).

#include <cassert>
#include <memory>

#include "platform/physics/world_impl.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Records

PhysicsWorld::Impl::Impl(Engine& e) : engine(e) {
  // One static body made at the start carries woken static solids: `wake` hangs their fixtures on
  // it, so such a collider needs no body of its own.
  b2BodyDef def;
  def.type = b2_staticBody;
  ground = world.CreateBody(&def);
  world.SetContactListener(this);
  world.SetContactFilter(this);
  world.SetAllowSleeping(false);
}

/// Drops the collider's fixtures; the next step builds them again.
void PhysicsWorld::Impl::rebuildLater(ColliderRecord& rec) {
  // The fixtures go at once, even when the record is already queued; the flag keeps it in
  // `toBuild` only once, however often it is changed between two steps.
  destroyFixtures(rec);
  if (rec.waitingForBuild) return;
  rec.waitingForBuild = true;
  toBuild.push_back(&rec);
}

// Colliders on the same object share one `PlacedObject`, since an object has a single watcher
// slot. The first collider creates it and the later ones only join its list.
void PhysicsWorld::Impl::watch(ColliderRecord& rec) {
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

// The last collider to leave takes the `PlacedObject` with it. Both raw pointers to it, the
// object's watcher and any entry in `movedObjects`, must be cleared before the erase frees it.
void PhysicsWorld::Impl::unwatch(ColliderRecord& rec) {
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
void PhysicsWorld::Impl::collidersAtOrBelow(const GameObject& top,
                                            std::vector<ColliderRecord*>& out) const {
  // Walks the tree with its own stack instead of recursion. The order found is that of the walk,
  // not of the serials, so callers must not rely on it.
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

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

int PhysicsWorld::addTouchListener(std::function<void(Collider&, Collider&)> listener) {
  int id = impl_->nextTouchListener++;
  impl_->touchListeners.emplace_back(id, std::move(listener));
  return id;
}

// An unknown id removes nothing. `report` calls a copy of the list, so a listener removed while
// touches are being told still hears the rest of that step's.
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

// Queued builds and moves are settled before dormant solids are woken, so that the search sees
// where bodies now are. `stepping` covers only Box2D's own step, when its callbacks run and its
// world is locked; it is off again before `report`, so handlers may add or remove bodies and
// colliders.
void PhysicsWorld::fixedStep(float dt) {
  assert(dt > 0 && "physics step with time scale 0?");
  Impl& w = *impl_;
  w.syncBodies();
  w.syncColliders();
  w.applyMoves(dt);
  w.stepSeconds = dt;
  w.wakeSolidsNearBodies();
  w.stepping = true;
  // 8 velocity and 3 position iterations of the solver.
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
  // A scene may end from inside a handler: the new count makes a running `report` look pairs up by
  // key, where it finds none, instead of indexing the emptied `live`.
  ++impl_->liveEdits;
  impl_->contacts.clear();
}

uint64_t PhysicsWorld::nextSerial() {
  return ++impl_->nextSerial;
}

void PhysicsWorld::addBody(RigidBody& rb) {
  Impl& w = *impl_;
  assert(!w.stepping && "bodies can't be added from inside the physics step");
  if (rb.record_) return;
  // 0 means no serial yet. A body that is removed and added again keeps its number, and so its
  // place in the order of `bodies`.
  if (rb.serial_ == 0) rb.serial_ = ++w.nextSerial;
  GameObject& object = rb.gameObject();
  // The second body gets no record, so later calls such as `movePosition` or `removeBody` on it do
  // nothing.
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
  // Physics is flat: only the heading goes into Box2D, while pitch and roll stay in
  // `lastRotation`.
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
  // Inserted where its serial belongs, which keeps the list sorted for `findRec`. The record
  // itself stays put on the heap, so `record_` and `bodyOfObject` remain valid when the list
  // shifts.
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
  // Box2D frees a body's remaining fixtures along with it, so the carried colliders must have
  // dropped theirs by now or their records would point at freed ones.
  w.world.DestroyBody(rec->body);
  w.bodyOfObject.erase(rec->object);
  rb.record_ = nullptr;
  auto it = Impl::findRec(w.bodies, rec->serial);
  // `findRec` gives a position, which may hold another record, hence the check. The erase frees
  // `rec`, so nothing may read it afterwards.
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
  // No fixture is made here; the collider takes part in physics from the next step on.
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
  // `toBuild` holds raw pointers: a record left there would be read after the erase below has
  // freed it.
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
  // A kinematic body moves by its velocity and no force slows it, so what it had as a dynamic one
  // would carry it on for ever.
  if (kinematic) {
    rec->body->SetLinearVelocity(b2Vec2(0, 0));
    rec->body->SetAngularVelocity(0);
  }
  // Box2D recomputes the mass from the fixtures when the type changes, so the body's own must be
  // put back.
  rec->massDirty = true;
  impl_->applyMass(*rec);
}

// Only notes the target: of several calls before a step the last one counts, and a body without a
// record ignores them.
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

}  // namespace engine
