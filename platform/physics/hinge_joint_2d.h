// A hinge between this object's Rigidbody2D and a connected body (or a point in the world), with angle
// limits, a motor and a break force. A joint whose reaction force in a step exceeds its break force is
// reported to the behaviours of its object (onJointBroken) after that step, then removed.
#pragma once

#include <limits>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_fwd.h"
#include "platform/physics/runtime_slot.h"

namespace td {

class HingeJoint2D final : public Component {
  TD_COMPONENT(HingeJoint2D)
 public:
  /// Break forces and torques at or above this never break.
  static constexpr float kUnbreakable = 1e38f;

  HingeJoint2D() = default;
  ~HingeJoint2D() override;

  // Settings, read by the simulation before each step: changes by code count from the next step.
  Handle<Rigidbody2D> connectedBody;  // empty: the hinge holds this body to a point in the world
  Vec2 anchor{};                      // this object's local space
  Vec2 connectedAnchor{};             // the connected object's local space, or the world without a body
  bool autoConfigureConnectedAnchor = true;  // the connected anchor is where `anchor` is when the joint is made
  bool enableCollision = false;              // whether the two bodies still collide with each other
  bool useLimits = false;
  float lowerAngle = 0;  // degrees: this body's turn relative to the connected one since the joint was made
  float upperAngle = 0;
  bool useMotor = false;
  float motorSpeed = 0;  // degrees per second, counter-clockwise
  float maxMotorTorque = 10000;
  float breakForce = std::numeric_limits<float>::infinity();   // newtons
  float breakTorque = std::numeric_limits<float>::infinity();  // newton metres

  /// Degrees and degrees per second of this body relative to the connected one.
  float jointAngle() const;
  float jointSpeed() const;
  /// The reaction force and torque of the last step.
  float reactionForce() const;
  float reactionTorque() const;
  /// The connected anchor in use (worked out when `autoConfigureConnectedAnchor` is set).
  Vec2 resolvedConnectedAnchor() const;
  /// True while the constraint is in the simulation.
  bool isSimulated() const;

  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;

 private:
  friend class physics_detail::Impl;
  void setBreakForceField(physics_detail::NonNegative f);
  void setBreakTorqueField(physics_detail::NonNegative t);
  void setMaxMotorTorqueField(physics_detail::NonNegative t);

  RuntimeSlot<physics_detail::JointRec*> rec_;
};

}  // namespace td
