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

  // Where the hinge is. A change makes a new hinge from where the bodies are at that moment.
  /// Empty: the hinge holds this body to a point in the world.
  Rigidbody2D* connectedBody() const { return connectedBody_.get(); }
  void setConnectedBody(Rigidbody2D* b);
  /// In this object's local space.
  void setAnchor(Vec2 a);
  /// In the connected object's local space, or the world's without a connected body. Unless
  /// `autoConfigureConnectedAnchor` is off, it is where `anchor` is when the hinge is made.
  Vec2 connectedAnchor() const;

  // How it moves; changes take effect at once.
  void setUseLimits(bool u);
  /// Degrees: this body's turn relative to the connected one since the hinge was made.
  void setLimits(float lowerDeg, float upperDeg);
  void setUseMotor(bool u);
  void setMotorSpeed(float degPerSecond);  // counter-clockwise
  void setMaxMotorTorque(float t);

  /// Newtons and newton metres, compared with the reaction after each step. Infinite (never) unless set.
  float breakForce = std::numeric_limits<float>::infinity();
  float breakTorque = std::numeric_limits<float>::infinity();

  /// Degrees and degrees per second of this body relative to the connected one.
  float jointAngle() const;
  float jointSpeed() const;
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
  void remake();
  void pushMotion();

  Handle<Rigidbody2D> connectedBody_;
  Vec2 anchor_{};
  Vec2 connectedAnchor_{};
  bool autoConfigure_ = true;
  bool enableCollision_ = false;  // the two bodies still collide with each other
  bool useLimits_ = false;
  float lowerAngle_ = 0;
  float upperAngle_ = 0;
  bool useMotor_ = false;
  float motorSpeed_ = 0;
  float maxMotorTorque_ = 10000;
  RuntimeSlot<physics_detail::JointRec*> rec_;
};

}  // namespace td
