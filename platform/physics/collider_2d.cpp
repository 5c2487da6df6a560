/*
 * Holds the settings that colliders share and passes changes on to the physics through the record
 * in rec_. Enabling fetches that record from the world's PhysicsWorld; later calls go through the
 * record's own impl pointer. Without a record, setters just store their value.
 */
#include "platform/physics/collider_2d.h"

#include "platform/physics/internal/field_checks.h"
#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/physics_world.h"

namespace td {

using physics_detail::ColliderRec;

const TypeInfo& Collider2D::staticType() {
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = "Collider2D";  // a base only: content names the concrete colliders
    Reflect<Collider2D> r(t);
    reflect(r);
    return t;
  }();
  return info;
}

void Collider2D::reflect(Reflect<Collider2D>& r) {
  r.property("isTrigger", &Collider2D::setTrigger)
      .field("offset", &Collider2D::offset_)
      .property("density", &Collider2D::setDensityField)
      .property("friction", &Collider2D::setFrictionField)
      .property("bounciness", &Collider2D::setBouncinessField);
}

// isTrigger is bound anew to this object instead of the source, and rec_ is left out so that the
// copy doesn't share the source's record.
Collider2D::Collider2D(const Collider2D& o)
    : Component(o),
      isTrigger(*this, o.isTrigger.get()),
      offset_(o.offset_),
      density_(o.density_),
      friction_(o.friction_),
      bounciness_(o.bounciness_) {}

// Covers a collider that still has a record at this point, which would otherwise keep pointing at
// a dead component.
Collider2D::~Collider2D() {
  if (ColliderRec* r = rec_.value) r->impl->releaseCollider(*this);
}

void Collider2D::setDensityField(physics_detail::NonNegative d) {
  density_ = d.value;
}
void Collider2D::setFrictionField(physics_detail::NonNegative f) {
  friction_ = f.value;
}
void Collider2D::setBouncinessField(physics_detail::NonNegative b) {
  bounciness_ = b.value;
}

void Collider2D::shapeChanged() {
  if (ColliderRec* r = rec_.value) r->impl->colliderChanged(r);
}

// Friction and density don't alter the outline, so this asks for less than shapeChanged does.
void Collider2D::materialChanged() {
  if (ColliderRec* r = rec_.value) r->impl->updateMaterial(r);
}

void Collider2D::setTrigger(bool t) {
  if (t == isTrigger.value_) return;
  isTrigger.value_ = t;
  shapeChanged();  // contacts start anew: the overlap is a trigger entry, or a collision
}

void Collider2D::setDensity(float d) {
  if (d == density_) return;
  density_ = d;
  materialChanged();
}

void Collider2D::onEnabled() {
  auto& impl = *world().service<PhysicsWorld>().impl_;
  impl.colliderEnabled(impl.colliderFor(*this));
}

void Collider2D::onDisabled() {
  if (ColliderRec* r = rec_.value) r->impl->colliderDisabled(r);
}

void Collider2D::onDestroyed() {
  if (ColliderRec* r = rec_.value) r->impl->releaseCollider(*this);
}

// The host on record answers first. Without one, the search up the parents still names a body for
// a collider that isn't attached yet.
Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (ColliderRec* r = rec_.value; r && r->host) return r->host->comp;
  return physics_detail::Impl::nearestBody(object());
}

bool Collider2D::overlapPoint(Vec2 worldPoint) const {
  ColliderRec* r = rec_.value;
  if (!r) return false;
  // Must come before the loop, which reads the fixture list that pending work may change.
  r->impl->flush();
  for (b2Fixture* f : r->fixtures)
    if (f->TestPoint({worldPoint.x, worldPoint.y})) return true;
  return false;
}

// Needs a host, at least one fixture and an enabled body, so a record alone isn't enough.
bool Collider2D::isSimulated() const {
  ColliderRec* r = rec_.value;
  return r && r->host && !r->fixtures.empty() && r->host->body->IsEnabled();
}

}  // namespace td
