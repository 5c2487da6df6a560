#include "platform/physics/collider_2d.h"

#include "platform/physics/field_checks.h"
#include "platform/physics/physics_impl.h"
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
  r.field("isTrigger", &Collider2D::isTrigger)
      .field("offset", &Collider2D::offset)
      .property("density", &Collider2D::setDensityField)
      .property("friction", &Collider2D::setFrictionField)
      .property("bounciness", &Collider2D::setBouncinessField);
}

Collider2D::~Collider2D() {
  if (ColliderRec* r = rec_.value) r->impl->releaseCollider(*this);
}

void Collider2D::setDensityField(physics_detail::NonNegative d) { density = d.value; }
void Collider2D::setFrictionField(physics_detail::NonNegative f) { friction = f.value; }
void Collider2D::setBouncinessField(physics_detail::NonNegative b) { bounciness = b.value; }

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

Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (ColliderRec* r = rec_.value; r && r->host) return r->host->comp;
  return physics_detail::Impl::nearestBody(object());
}

bool Collider2D::overlapPoint(Vec2 worldPoint) const {
  ColliderRec* r = rec_.value;
  if (!r) return false;
  r->impl->flush();
  for (b2Fixture* f : r->fixtures)
    if (f->TestPoint({worldPoint.x, worldPoint.y})) return true;
  return false;
}

bool Collider2D::isSimulated() const {
  ColliderRec* r = rec_.value;
  return r && r->host && !r->fixtures.empty() && r->host->body->IsEnabled();
}

}  // namespace td
