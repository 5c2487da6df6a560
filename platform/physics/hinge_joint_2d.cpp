#include "platform/physics/hinge_joint_2d.h"

#include <cmath>

#include "platform/physics/field_checks.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/physics_world.h"

namespace td {

using physics_detail::JointRec;

void HingeJoint2D::reflect(Reflect<HingeJoint2D>& r) {
  r.field("connectedBody", &HingeJoint2D::connectedBody)
      .field("anchor", &HingeJoint2D::anchor)
      .field("connectedAnchor", &HingeJoint2D::connectedAnchor)
      .field("autoConfigureConnectedAnchor", &HingeJoint2D::autoConfigureConnectedAnchor)
      .field("enableCollision", &HingeJoint2D::enableCollision)
      .field("useLimits", &HingeJoint2D::useLimits)
      .field("lowerAngle", &HingeJoint2D::lowerAngle)
      .field("upperAngle", &HingeJoint2D::upperAngle)
      .field("useMotor", &HingeJoint2D::useMotor)
      .field("motorSpeed", &HingeJoint2D::motorSpeed)
      .property("maxMotorTorque", &HingeJoint2D::setMaxMotorTorqueField)
      .property("breakForce", &HingeJoint2D::setBreakForceField)
      .property("breakTorque", &HingeJoint2D::setBreakTorqueField);
}
TD_DEFINE_COMPONENT(HingeJoint2D)

HingeJoint2D::~HingeJoint2D() {
  if (JointRec* r = rec_.value) r->impl->releaseJoint(*this);
}

void HingeJoint2D::setBreakForceField(physics_detail::NonNegative f) { breakForce = f.value; }
void HingeJoint2D::setBreakTorqueField(physics_detail::NonNegative t) { breakTorque = t.value; }
void HingeJoint2D::setMaxMotorTorqueField(physics_detail::NonNegative t) { maxMotorTorque = t.value; }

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

float HingeJoint2D::jointAngle() const {
  JointRec* r = rec_.value;
  return r && r->joint ? r->joint->GetJointAngle() * kRad2Deg : 0;
}

float HingeJoint2D::jointSpeed() const {
  JointRec* r = rec_.value;
  return r && r->joint ? r->joint->GetJointSpeed() * kRad2Deg : 0;
}

float HingeJoint2D::reactionForce() const {
  JointRec* r = rec_.value;
  return r && r->joint ? r->joint->GetReactionForce(static_cast<float>(1.0 / r->impl->lastStep)).Length() : 0;
}

float HingeJoint2D::reactionTorque() const {
  JointRec* r = rec_.value;
  return r && r->joint ? std::fabs(r->joint->GetReactionTorque(static_cast<float>(1.0 / r->impl->lastStep))) : 0;
}

Vec2 HingeJoint2D::resolvedConnectedAnchor() const {
  JointRec* r = rec_.value;
  return r && r->resolved ? r->connectedLocal : connectedAnchor;
}

bool HingeJoint2D::isSimulated() const {
  JointRec* r = rec_.value;
  return r && r->joint;
}

}  // namespace td
