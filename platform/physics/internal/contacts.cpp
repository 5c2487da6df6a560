// Contacts as Box2D reports them, filtered by layer and kept until the step ends; then delivered as
// collision, trigger and joint-break messages.
#include <algorithm>

#include "platform/physics/internal/physics_impl.h"

namespace td::physics_detail {

// Counts the touching fixture pairs between two colliders and returns the new count. The pointers
// are ordered first, so (a, b) and (b, a) share one entry. When a collider of two pieces lands on
// a floor, two begins return 1 and 2, and two ends return 1 and 0; BeginContact reports at 1 and
// EndContact at 0, so the pair gives one event each way.
int Impl::pairRef(const ColliderRec* a, const ColliderRec* b, int delta) {
  if (b < a) std::swap(a, b);
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].a != a || pairs[i].b != b) continue;
    const int n = pairs[i].count += delta;
    if (n <= 0) {
      pairs[i] = pairs.back();
      pairs.pop_back();
      return 0;
    }
    return n;
  }
  // An end for a pair that has no entry adds none, so stored counts stay above zero.
  if (delta <= 0) return 0;
  pairs.push_back({a, b, delta});
  return delta;
}

// Box2D calls this with its world locked, when bodies and fixtures can't be created or destroyed.
// So it just records the event, and the handlers run later from deliverContacts.
void Impl::BeginContact(b2Contact* c) {
  b2Fixture* fa = c->GetFixtureA();
  b2Fixture* fb = c->GetFixtureB();
  ColliderRec* a = recOf(fa);
  ColliderRec* b = recOf(fb);
  if ((a->multi || b->multi) && pairRef(a, b, 1) > 1) return;  // already touching through another piece
  if (!a->comp || !b->comp) return;
  ContactEvent& e = events.emplace_back();
  e.a.reset(a->comp);
  e.b.reset(b->comp);
  if (fa->IsSensor() || fb->IsSensor()) {
    e.kind = ContactEvent::TriggerEnter;
    return;
  }
  e.kind = ContactEvent::CollisionEnter;
  b2WorldManifold wm;
  c->GetWorldManifold(&wm);
  e.pointCount = c->GetManifold()->pointCount;
  e.normal = tdv(wm.normal);
  for (int i = 0; i < e.pointCount; ++i) e.points[i] = tdv(wm.points[i]);
  b2Body* ba = fa->GetBody();
  b2Body* bb = fb->GetBody();
  // Box2D reports a contact before solving it, so these are the velocities of approach, not those
  // after the bounce. Without a contact point, body A's centre of mass stands in.
  const b2Vec2 at = e.pointCount > 0 ? wm.points[0] : ba->GetWorldCenter();
  e.velA = tdv(ba->GetLinearVelocityFromWorldPoint(at));
  e.velB = tdv(bb->GetLinearVelocityFromWorldPoint(at));
}

// Solid contacts end without an event; sensors give TriggerExit. Destroying a touching fixture
// also ends up here, so detach yields an exit for a disabled trigger, while releaseCollider clears
// comp first and yields none.
void Impl::EndContact(b2Contact* c) {
  b2Fixture* fa = c->GetFixtureA();
  b2Fixture* fb = c->GetFixtureB();
  ColliderRec* a = recOf(fa);
  ColliderRec* b = recOf(fb);
  if ((a->multi || b->multi) && pairRef(a, b, -1) > 0) return;  // still touching through another piece
  if (!a->comp || !b->comp || !(fa->IsSensor() || fb->IsSensor())) return;
  ContactEvent& e = events.emplace_back();
  e.kind = ContactEvent::TriggerExit;
  e.a.reset(a->comp);
  e.b.reset(b->comp);
}

// Reads bit lb in the row of layer la: for layers 2 and 5 that is bit 5 of collisionMask[2]. The
// other row is not consulted, so the table has to be symmetric for the answer not to depend on
// fixture order.
bool Impl::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  const int la = recOf(fa)->layer, lb = recOf(fb)->layer;
  return (settings.collisionMask[static_cast<size_t>(la)] >> lb) & 1u;
}

// Calls the handler on the components the object had at the start. The list is a stretch of the
// shared recipients vector starting at base, so a nested send stacks its own stretch on top and
// cuts it off again.
template <class Call, class Still>
void Impl::send(Object& o, Call&& call, Still&& still) {
  if (!o.alive() || !o.activeInHierarchy()) return;
  const size_t base = recipients.size();
  for (auto& c : o.components()) recipients.push_back(c.get());
  const size_t end = recipients.size();
  // Goes by index because a nested send can grow the vector and move its storage.
  for (size_t i = base; i < end; ++i) {
    if (!still() || !o.activeInHierarchy()) break;
    Component* c = recipients[i];  // components destroyed meanwhile stay in memory until the frame ends
    if (c->alive() && c->created()) call(*c);
  }
  recipients.resize(base);
}

void Impl::deliverCollision(Collider2D& own, Collider2D& other, const ContactEvent& e, bool flip) {
  Collision2D col;
  col.collider = &other;
  col.rigidbody = other.attachedRigidbody();
  col.object = col.rigidbody ? &col.rigidbody->object() : &other.object();
  col.ownCollider = &own;
  col.ownRigidbody = own.attachedRigidbody();
  col.contactCount = e.pointCount;
  for (int i = 0; i < e.pointCount; ++i) col.contacts[i] = {e.points[i], flip ? -e.normal : e.normal};
  // Velocity of own relative to other: with velA (3, 0) and velB (1, 0), a's side sees (2, 0) and
  // b's side (-2, 0).
  col.relativeVelocity = flip ? e.velB - e.velA : e.velA - e.velB;
  auto still = [&] { return own.alive() && other.alive(); };
  auto call = [&](Component& k) { k.onCollisionEnter(col); };
  send(own.object(), call, still);
  if (col.ownRigidbody && &col.ownRigidbody->object() != &own.object() && still())
    send(col.ownRigidbody->object(), call, still);
}

void Impl::deliverTrigger(Collider2D& own, Collider2D& other, bool enter) {
  auto still = [&] { return own.alive() && other.alive(); };
  auto call = [&](Component& k) {
    if (enter)
      k.onTriggerEnter(other);
    else
      k.onTriggerExit(other);
  };
  // Read before the first handler runs, since a handler may change what the collider is attached
  // to.
  Rigidbody2D* body = own.attachedRigidbody();
  send(own.object(), call, still);
  if (body && &body->object() != &own.object() && still()) send(body->object(), call, still);
}

void Impl::deliverContacts() {
  // Messages caused by the handlers themselves (a collider switched off) wait for the next step.
  delivering.swap(events);
  for (const ContactEvent& e : delivering) {
    Collider2D* a = e.a.get();
    Collider2D* b = e.b.get();
    if (!a || !b) continue;
    switch (e.kind) {
      case ContactEvent::CollisionEnter:
        deliverCollision(*a, *b, e, false);
        // The first side's handlers may have destroyed either collider, in which case the second
        // side hears nothing.
        if (a->alive() && b->alive()) deliverCollision(*b, *a, e, true);
        break;
      case ContactEvent::TriggerEnter:
      case ContactEvent::TriggerExit: {
        const bool enter = e.kind == ContactEvent::TriggerEnter;
        deliverTrigger(*a, *b, enter);
        if (a->alive() && b->alive()) deliverTrigger(*b, *a, enter);
        break;
      }
    }
  }
  delivering.clear();
}

void Impl::deliverBreaks() {
  if (broken.empty()) return;
  breaking.swap(broken);
  for (auto& h : breaking) {
    HingeJoint2D* j = h.get();
    if (!j) continue;
    send(
        j->object(), [&](Component& k) { k.onJointBroken(*j); }, [&] { return h.get() != nullptr; });
    // The handlers still see the joint component; it is destroyed after them, unless one of them
    // already did so.
    if (HingeJoint2D* still = h.get()) world.destroy(still);
  }
  breaking.clear();
}

}  // namespace td::physics_detail
