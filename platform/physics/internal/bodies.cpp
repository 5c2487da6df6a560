// Body records: the Box2D body of each Rigidbody2D, the bodies kept in step with their transforms
// and the moving ones, parents first.
#include <algorithm>

#include "platform/physics/internal/physics_impl.h"

namespace td::physics_detail {

namespace {

b2BodyType b2type(BodyType t) {
  switch (t) {
    case BodyType::Dynamic:
      return b2_dynamicBody;
    case BodyType::Kinematic:
      return b2_kinematicBody;
    default:
      return b2_staticBody;
  }
}

}  // namespace

// Starts at the object itself, so its own body wins over a parent's. Whether the body is enabled
// plays no part.
Rigidbody2D* Impl::nearestBody(const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    if (auto* rb = p->getComponent<Rigidbody2D>()) return rb;
  return nullptr;
}

// Makes the record and its Box2D body on the first call and returns the same record afterwards.
// The record is freed in releaseBody.
BodyRec* Impl::bodyFor(Rigidbody2D& rb) {
  if (rb.rec_.value) return rb.rec_.value;
  auto* r = new BodyRec;
  r->impl = this;
  r->comp = &rb;
  r->object = &rb.object();
  const Transform& t = r->object->transform();
  const Vec3 p = t.position();
  b2BodyDef d;
  d.type = b2type(rb.bodyType_);
  d.position.Set(p.x, p.y);
  d.angle = t.angleZ() * kDeg2Rad;
  d.linearVelocity = b2v(rb.startVelocity_);
  d.angularVelocity = rb.startAngularVelocity_ * kDeg2Rad;
  d.linearDamping = rb.linearDamping_;
  d.angularDamping = rb.angularDamping_;
  d.gravityScale = rb.gravityScale.get();
  d.fixedRotation = rb.freezeRotation_;
  // Stays out of the simulation until bodyEnabled gives it a current pose and switches it on.
  d.enabled = false;
  // Leads from a Box2D body back to its record.
  d.userData.pointer = reinterpret_cast<uintptr_t>(r);
  r->body = b2.CreateBody(&d);
  r->written = d.position;
  r->writtenAngle = d.angle;
  r->scale = t.lossyScale().xy();
  r->depth = depthOf(*r->object);
  rb.rec_.value = r;
  applyMass(r);
  rehomeBelow(r);
  return r;
}

// Visits the whole subtree with a stack. The nearestBody test leaves alone colliders that have a
// closer body of their own below b.
void Impl::rehomeBelow(BodyRec* b) {
  // Colliders that were static, or on a body further up, belong to the new body from now on.
  std::vector<Object*> stack{b->object};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    for (auto& c : o->components())
      if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && col->rec_.value && col->rec_.value->host &&
                                                          col->rec_.value->host != b &&
                                                          nearestBody(*o) == b->comp) {
        detach(col->rec_.value);
        queue(col->rec_.value);
      }
    for (auto& ch : o->children()) stack.push_back(ch.get());
  }
}

// syncIndex is the body's place in synced, and negative while it is out, which makes a second call
// harmless.
void Impl::addSynced(BodyRec* b) {
  if (b->syncIndex >= 0) return;
  b->syncIndex = static_cast<int>(synced.size());
  synced.push_back({b->object, b->object->transform().changeStamp(), b, b->object->layer()});
  Transform& t = b->object->transform();
  // A transform can name one entry. If its slot is already taken, it gets kManySlots instead of an
  // index.
  t.setWatchSlot(t.watchSlot() == kNoSlot ? static_cast<uint32_t>(b->syncIndex) : kManySlots);
  recheck = true;
  layerChanged(b, b->object->layer());  // it may have changed while the body was out
}

// Fills the gap with the last entry, so no other entry moves. Removing index 1 of 5 puts entry 4
// at index 1, and both its syncIndex and its transform's watch slot change from 4 to 1.
void Impl::removeSynced(BodyRec* b) {
  if (b->syncIndex < 0) return;
  const auto at = static_cast<uint32_t>(b->syncIndex);
  // Cleared only if the slot names this very entry; a kManySlots mark stays.
  if (Transform& t = b->object->transform(); t.watchSlot() == at) t.setWatchSlot(kNoSlot);
  const Synced last = synced.back();
  synced[static_cast<size_t>(b->syncIndex)] = last;
  last.body->syncIndex = b->syncIndex;
  if (Transform& t = last.object->transform(); t.watchSlot() == synced.size() - 1) t.setWatchSlot(at);
  synced.pop_back();
  // Must follow the move: when b is itself the last entry, the move has just written its old index
  // back.
  b->syncIndex = -1;
  recheck = true;
}

void Impl::setMover(BodyRec* b, bool mover) {
  if (b->mover == mover) return;
  b->mover = mover;
  recheck = true;
  Transform& t = b->object->transform();
  // Changes the mover bit alone and keeps the transform's other marks.
  t.setMarks(static_cast<uint8_t>(mover ? t.marks() | kMoverMark : t.marks() & ~kMoverMark));
  if (!mover) {
    eraseValue(movers, b);
    return;
  }
  // Parents first, so that a child's pose is written after its parent's.
  auto at = std::upper_bound(movers.begin(), movers.end(), b->depth,
                             [](int d, const BodyRec* x) { return d < x->depth; });
  // Equal depths keep their order of arrival: a new depth 1 among 0, 1, 1, 2 goes in just before
  // the 2.
  movers.insert(at, b);
}

void Impl::bodyEnabled(BodyRec* r) {
  const Transform& t = r->object->transform();
  const Vec3 p = t.position();
  // The transform may have moved while the body was disabled, so the pose is taken afresh before
  // the body is switched on.
  r->body->SetTransform({p.x, p.y}, t.angleZ() * kDeg2Rad);
  r->body->SetEnabled(true);
  r->written = r->body->GetPosition();
  r->writtenAngle = r->body->GetAngle();
  r->wasAwake = true;
  addSynced(r);
  setMover(r, r->body->GetType() != b2_staticBody);
}

void Impl::bodyDisabled(BodyRec* r) {
  r->body->SetEnabled(false);
  removeSynced(r);
  setMover(r, false);
}

void Impl::releaseBody(Rigidbody2D& rb) {
  BodyRec* r = rb.rec_.value;
  if (!r) return;
  // Cleared first, so that the component no longer leads to a record about to be deleted.
  rb.rec_.value = nullptr;
  removeSynced(r);
  setMover(r, false);
  // Taken out of the record because the loop below needs the list once the body is gone.
  std::vector<ColliderRec*> cols = std::move(r->colliders);
  b2.DestroyBody(r->body);  // ends its contacts and joints
  for (ColliderRec* c : cols) {
    // DestroyBody has already freed the fixtures, so the pointers are only dropped, not destroyed
    // again.
    c->fixtures.clear();
    c->backFaces.clear();
    c->host = nullptr;
    removeActive(c);
    if (c->comp && c->comp->isActiveAndEnabled()) queue(c);  // to the next body up, or static
  }
  delete r;
}

// Replaces the mass that comes from the colliders' densities with the one set on the component. A
// set mass of zero or less keeps the density result.
void Impl::applyMass(BodyRec* b) {
  if (!b->comp || b->body->GetType() != b2_dynamicBody) return;
  // Starts again from the fixtures, so that a mass set earlier isn't scaled a second time.
  b->body->ResetMassData();
  const float m = b->comp->mass_;
  if (m <= 0) return;
  b2MassData md;
  b->body->GetMassData(&md);
  if (md.I > 0 && md.mass > 0) {
    // Inertia grows in step with mass: 2 kg with inertia 0.5, set to 6 kg, gets 1.5.
    md.I *= m / md.mass;
  } else {  // no colliders with area: a disc of half a unit
    md.center.SetZero();
    // Half of mass times radius squared, with radius 0.5: a mass of 4 gives 0.5.
    md.I = 0.125f * m;
  }
  md.mass = m;
  b->body->SetMassData(&md);
}

void Impl::bodyTypeChanged(BodyRec* r) {
  const BodyType t = r->comp->bodyType_;
  r->body->SetType(b2type(t));
  // A body that isn't synced is left out of movers; bodyEnabled decides from its type later.
  if (r->syncIndex >= 0) setMover(r, t != BodyType::Static);
  // SetType makes Box2D recompute the mass from the fixtures, so the set mass has to be applied
  // again.
  applyMass(r);
}

}  // namespace td::physics_detail
