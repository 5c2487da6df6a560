// A 2D rigid body: dynamic, kinematic or static. It writes its pose to its object's transform after each
// step, and a transform moved by code moves the body before the next one.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_fwd.h"
#include "platform/physics/runtime_slot.h"
#include "platform/physics/setting.h"

namespace td {

enum class BodyType { Dynamic, Kinematic, Static };
enum class ForceMode { Force, Impulse };

class Rigidbody2D final : public Component {
  TD_COMPONENT(Rigidbody2D)
 public:
  Rigidbody2D() = default;
  Rigidbody2D(const Rigidbody2D& o);
  ~Rigidbody2D() override;

  // Settings take effect at once (a body at rest wakes when its gravity changes).
  void setBodyType(BodyType t);
  /// The mass the simulation uses, in kg: the one set, or the colliders' area × density (before the body
  /// is first enabled: the one set, or 0).
  float mass() const;
  /// A positive mass replaces the colliders' (the inertia scales with it); 0 goes back to density.
  void setMass(float kg);
  void setGravityScale(float s);
  /// Reads and assigns like a float.
  Setting<float, Rigidbody2D, &Rigidbody2D::setGravityScale> gravityScale{*this, 1};
  float linearDamping() const { return linearDamping_; }
  void setAngularDamping(float d);

  /// World units per second. Setting it replaces the velocity the next step starts from.
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  /// Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void setAngularVelocity(float degPerSecond);

  /// A force acts during the next step only (velocity change = force × step ÷ mass); an impulse changes
  /// the velocity at once (by impulse ÷ mass).
  void addForce(Vec2 force, ForceMode mode = ForceMode::Force);
  /// Torque in N·m for the next step, or an angular impulse in N·m·s (counter-clockwise positive).
  void addTorque(float torque, ForceMode mode = ForceMode::Force);

  float inertia() const;
  /// The body's pose as the simulation has it (the transform's, after a step).
  Vec2 position() const;
  float rotation() const;  // degrees
  bool isAwake() const;
  /// True while the body takes part in the simulation (enabled on an active object).
  bool isSimulated() const;

  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;

 private:
  friend class physics_detail::Impl;
  void setMassField(physics_detail::NonNegative m);
  void setLinearDampingField(physics_detail::NonNegative d);
  void setAngularDampingField(physics_detail::NonNegative d);

  BodyType bodyType_ = BodyType::Dynamic;
  float mass_ = 0;  // 0: from the colliders' density
  float linearDamping_ = 0;
  float angularDamping_ = 0.05f;
  bool freezeRotation_ = false;
  Vec2 startVelocity_{};  // taken over when the body is made
  float startAngularVelocity_ = 0;
  RuntimeSlot<physics_detail::BodyRec*> rec_;
};

}  // namespace td
