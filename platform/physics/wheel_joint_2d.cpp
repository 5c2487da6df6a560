/*
 * Ties the wheel component to its record in the simulation. Enabling obtains the record from
 * wheelFor and switches it on, disabling switches it off, and destruction gives it back through
 * releaseWheel; rec_ is null for a wheel that was never enabled, so every use tests it.
 */
#include "platform/physics/wheel_joint_2d.h"

#include "platform/physics/internal/field_checks.h"
#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/physics_world.h"

namespace td {

using physics_detail::WheelRec;

void WheelJoint2D::reflect(Reflect<WheelJoint2D>& r) {
  r.field("connectedBody", &WheelJoint2D::connectedBody_)
      .field("anchor", &WheelJoint2D::anchor_)
      .field("axis", &WheelJoint2D::axis_)
      .property("frequency", &WheelJoint2D::setFrequencyField)
      .property("dampingRatio", &WheelJoint2D::setDampingRatioField)
      .field("enableCollision", &WheelJoint2D::enableCollision_);
}
TD_DEFINE_COMPONENT(WheelJoint2D)

WheelJoint2D::~WheelJoint2D() {
  if (WheelRec* r = rec_.value) r->impl->releaseWheel(*this);
}

void WheelJoint2D::setFrequencyField(physics_detail::NonNegative f) {
  frequency_ = f.value;
}
void WheelJoint2D::setDampingRatioField(physics_detail::NonNegative d) {
  dampingRatio_ = d.value;
}

void WheelJoint2D::onEnabled() {
  auto& impl = *world().service<PhysicsWorld>().impl_;
  impl.wheelEnabled(impl.wheelFor(*this));
}

void WheelJoint2D::onDisabled() {
  if (WheelRec* r = rec_.value) r->impl->wheelDisabled(r);
}

void WheelJoint2D::onDestroyed() {
  if (WheelRec* r = rec_.value) r->impl->releaseWheel(*this);
}

float WheelJoint2D::suspensionTranslation() const {
  WheelRec* r = rec_.value;
  // A record can be there without a joint, so both are tested. A missing one reads as 0, just like
  // a wheel at its starting place; isSimulated() tells the two apart.
  return r && r->joint ? r->joint->GetJointTranslation() : 0;
}

bool WheelJoint2D::isSimulated() const {
  WheelRec* r = rec_.value;
  return r && r->joint;
}

}  // namespace td
