/*
 * Keeps a hinge's settings and carries changes to its Box2D joint through the record in rec_.
 * Changes to the connected body or anchor remake the joint, while limits and motor values are
 * pushed into the existing one. Angles are stored in degrees and converted to radians at the Box2D
 * calls.
 */
#include "platform/physics/hinge_joint_2d.h"

#include <algorithm>

#include "platform/physics/internal/field_checks.h"
#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/physics_world.h"

namespace td {

using physics_detail::JointRec;

void HingeJoint2D::reflect(Reflect<HingeJoint2D>& r) {
  r.field("connectedBody", &HingeJoint2D::connectedBody_)
      .field("anchor", &HingeJoint2D::anchor_)
      .field("connectedAnchor", &HingeJoint2D::connectedAnchor_)
      .field("autoConfigureConnectedAnchor", &HingeJoint2D::autoConfigure_)
      .field("enableCollision", &HingeJoint2D::enableCollision_)
      .field("useLimits", &HingeJoint2D::useLimits_)
      .field("lowerAngle", &HingeJoint2D::lowerAngle_)
      .field("upperAngle", &HingeJoint2D::upperAngle_)
      .field("useMotor", &HingeJoint2D::useMotor_)
      .field("motorSpeed", &HingeJoint2D::motorSpeed_)
      .property("maxMotorTorque", &HingeJoint2D::setMaxMotorTorqueField)
      .property("breakForce", &HingeJoint2D::setBreakForceField)
      .property("breakTorque", &HingeJoint2D::setBreakTorqueField);
}
TD_DEFINE_COMPONENT(HingeJoint2D)

HingeJoint2D::~HingeJoint2D() {
  if (JointRec* r = rec_.value) r->impl->releaseJoint(*this);
}

void HingeJoint2D::setBreakForceField(physics_detail::NonNegative f) {
  // Nothing is pushed to the joint: the break values are compared with its reaction after each
  // step.
  breakForce = f.value;
}
void HingeJoint2D::setBreakTorqueField(physics_detail::NonNegative t) {
  breakTorque = t.value;
}
void HingeJoint2D::setMaxMotorTorqueField(physics_detail::NonNegative t) {
  maxMotorTorque_ = t.value;
}

// Without a record there is no joint to replace, and the stored values wait until one is made.
void HingeJoint2D::remake() {
  if (JointRec* r = rec_.value) r->impl->remakeJoint(r);
}

// Sends all five motion values each time, so every motion setter can share it whichever value
// changed.
void HingeJoint2D::pushMotion() {
  JointRec* r = rec_.value;
  if (!r || !r->joint) return;  // made from the current values when it joins
  r->joint->EnableLimit(useLimits_);
  // Box2D requires lower <= upper, so the pair is sorted here: limits of 30 and -10 become -10 to
  // 30 degrees. The fields keep the order they were given in.
  r->joint->SetLimits(std::min(lowerAngle_, upperAngle_) * kDeg2Rad,
                      std::max(lowerAngle_, upperAngle_) * kDeg2Rad);
  r->joint->EnableMotor(useMotor_);
  r->joint->SetMotorSpeed(motorSpeed_ * kDeg2Rad);
  r->joint->SetMaxMotorTorque(maxMotorTorque_);
}

void HingeJoint2D::setConnectedBody(Rigidbody2D* b) {
  // An equal raw pointer isn't enough to skip the work: the handle must also still resolve, or b
  // may be a new body at a dead one's address. Two nulls count as equal.
  if (connectedBody_.raw() == b && (b == nullptr || connectedBody_.get())) return;
  connectedBody_.reset(b);
  remake();
}

void HingeJoint2D::setAnchor(Vec2 a) {
  if (a == anchor_) return;
  anchor_ = a;
  remake();
}

Vec2 HingeJoint2D::connectedAnchor() const {
  JointRec* r = rec_.value;
  // Once resolved, the record holds the anchor actually in use, which can differ from the field
  // when it was configured automatically.
  return r && r->resolved ? r->connectedLocal : connectedAnchor_;
}

void HingeJoint2D::setUseLimits(bool u) {
  useLimits_ = u;
  pushMotion();
}

void HingeJoint2D::setLimits(float lowerDeg, float upperDeg) {
  lowerAngle_ = lowerDeg;
  upperAngle_ = upperDeg;
  pushMotion();
}

void HingeJoint2D::setUseMotor(bool u) {
  useMotor_ = u;
  pushMotion();
}

void HingeJoint2D::setMotorSpeed(float degPerSecond) {
  motorSpeed_ = degPerSecond;
  pushMotion();
}

void HingeJoint2D::setMaxMotorTorque(float t) {
  maxMotorTorque_ = t;
  pushMotion();
}

// Goes through the world's service because a first enable may find no record in rec_ yet.
void HingeJoint2D::onEnabled() {
  auto& impl = *world().service<PhysicsWorld>().impl_;
  impl.jointEnabled(impl.jointFor(*this));
}

void HingeJoint2D::onDisabled() {
  if (JointRec* r = rec_.value) r->impl->jointDisabled(r);
}

void HingeJoint2D::onDestroyed() {
  if (JointRec* r = rec_.value) r->impl->releaseJoint(*this);
}

// Reads 0 while there is no joint, which looks the same as a hinge at rest; isSimulated tells them
// apart.
float HingeJoint2D::jointAngle() const {
  JointRec* r = rec_.value;
  return r && r->joint ? r->joint->GetJointAngle() * kRad2Deg : 0;
}

float HingeJoint2D::jointSpeed() const {
  JointRec* r = rec_.value;
  return r && r->joint ? r->joint->GetJointSpeed() * kRad2Deg : 0;
}

bool HingeJoint2D::isSimulated() const {
  JointRec* r = rec_.value;
  return r && r->joint;
}

}  // namespace td
