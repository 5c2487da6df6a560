// A 2D rigid body: dynamic, kinematic or static. It writes its pose to its object's transform after each
// step, and a transform moved by code moves the body before the next one.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_fwd.h"
#include "platform/physics/runtime_slot.h"

namespace td {

enum class BodyType { Dynamic, Kinematic, Static };
enum class ForceMode { Force, Impulse };

class Rigidbody2D final : public Component {
  TD_COMPONENT(Rigidbody2D)
 public:
  Rigidbody2D() = default;
  ~Rigidbody2D() override;

  // Settings, read by the simulation before each step (changes by code count from the next step).
  BodyType bodyType = BodyType::Dynamic;
  float mass = 0;  // kg; 0 takes the mass from the colliders' density
  float linearDamping = 0;
  float angularDamping = 0.05f;
  float gravityScale = 1;
  bool freezeRotation = false;

  /// World units per second. Setting it replaces the velocity the next step starts from.
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  /// Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void setAngularVelocity(float degPerSecond);

  /// A force acts during the next step only (velocity change = force × step ÷ mass); an impulse changes
  /// the velocity at once (by impulse ÷ mass).
  void addForce(Vec2 force, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode mode = ForceMode::Force);
  /// Torque in N·m for the next step, or an angular impulse in N·m·s (counter-clockwise positive).
  void addTorque(float torque, ForceMode mode = ForceMode::Force);

  /// The mass the simulation uses now (set or from density), in kg; 0 for a body that is not simulated.
  float bodyMass() const;
  float inertia() const;
  Vec2 worldCenterOfMass() const;
  /// The body's pose as the simulation has it (the transform's, after a step).
  Vec2 position() const;
  float rotation() const;  // degrees
  bool isAwake() const;
  void wakeUp();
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
  physics_detail::BodyRec* live() const;

  Vec2 startVelocity_{};      // taken over when the body is made
  float startAngularVelocity_ = 0;
  RuntimeSlot<physics_detail::BodyRec*> rec_;
};

}  // namespace td
