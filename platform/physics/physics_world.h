// The 2D physics of one world: a service (world.service<td::PhysicsWorld>()) that owns the simulation,
// steps it after the physics-step handlers, keeps bodies and transforms in step, filters contacts by
// layer and delivers collision, trigger and joint-break messages after each step.
//
// Step, as simulate() runs it:
//   1. bodies, colliders and joints made, enabled or reshaped since the last step join the simulation;
//      transforms moved by code move their bodies; objects that changed layer are filtered anew
//   2. the simulation advances by one step
//   3. moving bodies write their pose to their objects' transforms
//   4. joints whose reaction force (or torque) exceeded their break value lose their constraint
//   5. collision enter, trigger enter and trigger exit messages, in the order they happened, to the
//      behaviours of both colliders' objects (and of each body's object where it differs)
//   6. joint-broken messages to the behaviours of each broken joint's object; then the joint is removed
// Messages reach every behaviour of an active object, enabled or not. A handler may destroy objects:
// messages about colliders that are gone by then are dropped.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/system.h"
#include "platform/physics/debug_view.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_fwd.h"
#include "platform/physics/physics_settings.h"

namespace td {

class World;

/// Install it (installService) before any physics component is enabled, or let the first one make it.
class PhysicsWorld final : public System {
 public:
  static constexpr ServicePlace kPlace = ServicePlace::Physics;
  /// Reads content/physics.json when the world has a content folder holding one (a bad file fails the
  /// world with its error and keeps the defaults); sets the world's step length.
  explicit PhysicsWorld(World& world);
  PhysicsWorld(World& world, PhysicsSettings settings);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  const PhysicsSettings& settings() const;
  /// Takes effect from the next step, also for colliders that touch now.
  void setLayersCollide(int a, int b, bool collide);

  /// Colliders overlapping the circle whose object is on a layer of the mask, each once, in the order
  /// they joined the simulation (oldest first).
  std::vector<Collider2D*> overlapCircle(Vec2 center, float radius, LayerMask mask = {},
                                         bool includeTriggers = true);
  /// Colliders containing the point, in the same order.
  std::vector<Collider2D*> overlapPoint(Vec2 point, LayerMask mask = {}, bool includeTriggers = true);
  /// What a query does first: bodies and colliders made, moved or changed by code since the last step
  /// or query join the simulation now.
  void syncTransforms();

  /// Fills `out` (cleared first) with the outlines of all simulated colliders and all joints.
  void debugView(PhysicsDebugView& out);

  size_t bodyCount() const;  // simulated bodies, including the hidden static ones of body-less colliders
  size_t jointCount() const;
  /// Time spent inside the simulation library's own step since this service was made, and the steps
  /// taken: the floor a frame of the game is measured against.
  double librarySeconds() const;
  uint64_t stepsTaken() const;

  void simulate(double step) override;

  /// For drawing only: moves every moving body's transform `fraction` (0..1) of the way from its pose
  /// before the last step to its pose after it, so motion looks smooth at any refresh rate.
  /// showStepped() puts the stepped poses back exactly, before any game code runs again.
  void showBetweenSteps(float fraction);
  void showStepped();

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  friend class HingeJoint2D;
  friend class WheelJoint2D;
  std::unique_ptr<physics_detail::Impl> impl_;
};

}  // namespace td
