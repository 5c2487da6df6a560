/*
 * Keeps a body's settings in the component and passes changes on to the simulation once a body
 * exists. rec_ decides which side answers: while it is null, velocities and mass come from the
 * component's own fields; afterwards they come from the simulated body. onEnabled obtains the
 * record through bodyFor, and onDestroyed or the destructor hands it back through releaseBody.
 */
#include "platform/physics/rigidbody_2d.h"

#include "platform/physics/internal/field_checks.h"
#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/physics_world.h"

namespace td {

using physics_detail::BodyRec;

void Rigidbody2D::reflect(Reflect<Rigidbody2D>& r) {
  r.enumField(
       "bodyType", &Rigidbody2D::bodyType_,
       {{"dynamic", BodyType::Dynamic}, {"kinematic", BodyType::Kinematic}, {"static", BodyType::Static}})
      .property("mass", &Rigidbody2D::setMassField)
      .property("linearDamping", &Rigidbody2D::setLinearDampingField)
      .property("angularDamping", &Rigidbody2D::setAngularDampingField)
      .property("gravityScale", &Rigidbody2D::setGravityScale)
      .field("freezeRotation", &Rigidbody2D::freezeRotation_)
      .property("velocity", &Rigidbody2D::setVelocity)
      .property("angularVelocity", &Rigidbody2D::setAngularVelocity);
}
TD_DEFINE_COMPONENT(Rigidbody2D)

Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : Component(o),
      gravityScale(*this, o.gravityScale.get()),
      bodyType_(o.bodyType_),
      mass_(o.mass_),
      linearDamping_(o.linearDamping_),
      angularDamping_(o.angularDamping_),
      freezeRotation_(o.freezeRotation_),
      startVelocity_(o.velocity()),
      startAngularVelocity_(o.angularVelocity()) {}

Rigidbody2D::~Rigidbody2D() {
  if (BodyRec* r = rec_.value) r->impl->releaseBody(*this);
}

// The content setters for mass and damping only store: an existing body does not hear of the value
// from here.
void Rigidbody2D::setMassField(physics_detail::NonNegative m) {
  mass_ = m.value;
}
void Rigidbody2D::setLinearDampingField(physics_detail::NonNegative d) {
  linearDamping_ = d.value;
}
void Rigidbody2D::setAngularDampingField(physics_detail::NonNegative d) {
  angularDamping_ = d.value;
}

void Rigidbody2D::setBodyType(BodyType t) {
  if (t == bodyType_) return;
  bodyType_ = t;
  if (BodyRec* r = rec_.value) r->impl->bodyTypeChanged(r);
}

void Rigidbody2D::setMass(float kg) {
  // Negative and NaN masses become 0, which hands the mass back to the colliders' density.
  mass_ = kg > 0 ? kg : 0;
  if (BodyRec* r = rec_.value) r->impl->applyMass(r);
}

void Rigidbody2D::setGravityScale(float s) {
  if (s == gravityScale.value_) return;
  // Written to value_ directly: assigning to gravityScale would call this function again, and
  // without end, since the stored value would never change.
  gravityScale.value_ = s;
  if (BodyRec* r = rec_.value) {
    r->body->SetGravityScale(s);
    r->body->SetAwake(true);  // a body at rest must start falling when gravity comes back
  }
}

void Rigidbody2D::setAngularDamping(float d) {
  angularDamping_ = d;
  if (BodyRec* r = rec_.value) r->body->SetAngularDamping(d);
}

void Rigidbody2D::onEnabled() {
  auto& impl = *world().service<PhysicsWorld>().impl_;
  impl.bodyEnabled(impl.bodyFor(*this));
}

void Rigidbody2D::onDisabled() {
  if (BodyRec* r = rec_.value) r->impl->bodyDisabled(r);
}

void Rigidbody2D::onDestroyed() {
  if (BodyRec* r = rec_.value) r->impl->releaseBody(*this);
}

// The copy constructor reads this too, so a copy of a moving body starts with the velocity the
// original has at that moment.
Vec2 Rigidbody2D::velocity() const {
  if (BodyRec* r = rec_.value) return {r->body->GetLinearVelocity().x, r->body->GetLinearVelocity().y};
  return startVelocity_;
}

void Rigidbody2D::setVelocity(Vec2 v) {
  if (BodyRec* r = rec_.value)
    r->body->SetLinearVelocity({v.x, v.y});
  else
    startVelocity_ = v;
}

float Rigidbody2D::angularVelocity() const {
  // The simulation counts in radians: pi/2 per second reads as 90.
  if (BodyRec* r = rec_.value) return r->body->GetAngularVelocity() * kRad2Deg;
  return startAngularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degPerSecond) {
  if (BodyRec* r = rec_.value)
    r->body->SetAngularVelocity(degPerSecond * kDeg2Rad);
  else
    startAngularVelocity_ = degPerSecond;
}

void Rigidbody2D::addForce(Vec2 force, ForceMode mode) {
  BodyRec* r = rec_.value;
  // Without a body the force is dropped, unlike a velocity, which waits in startVelocity_. The
  // `true` below wakes a sleeping body, which would otherwise ignore the force.
  if (!r) return;
  if (mode == ForceMode::Force)
    r->body->ApplyForceToCenter({force.x, force.y}, true);
  else
    r->body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
}

void Rigidbody2D::addTorque(float torque, ForceMode mode) {
  BodyRec* r = rec_.value;
  if (!r) return;
  if (mode == ForceMode::Force)
    r->body->ApplyTorque(torque, true);
  else
    r->body->ApplyAngularImpulse(torque, true);
}

float Rigidbody2D::mass() const {
  BodyRec* r = rec_.value;
  if (!r) return mass_;
  // flush() runs before the read, so this const getter can do work in the simulation, unlike
  // velocity() or position().
  r->impl->flush();
  return r->body->GetMass();
}

float Rigidbody2D::inertia() const {
  BodyRec* r = rec_.value;
  if (!r) return 0;
  r->impl->flush();
  return r->body->GetInertia();
}

// With a body this is the simulation's pose, so a transform just moved by code shows here only
// after the next step or query has taken it over.
Vec2 Rigidbody2D::position() const {
  if (BodyRec* r = rec_.value) return {r->body->GetPosition().x, r->body->GetPosition().y};
  return transform().position().xy();
}

float Rigidbody2D::rotation() const {
  if (BodyRec* r = rec_.value) return r->body->GetAngle() * kRad2Deg;
  return transform().angleZ();
}

bool Rigidbody2D::isAwake() const {
  BodyRec* r = rec_.value;
  return r && r->body->IsAwake();
}

bool Rigidbody2D::isSimulated() const {
  BodyRec* r = rec_.value;
  return r && r->body->IsEnabled();
}

}  // namespace td
