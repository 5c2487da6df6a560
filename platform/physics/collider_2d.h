// The base of every 2D collider: material, trigger flag and offset. A collider belongs to the nearest
// Rigidbody2D on its object or above it; without one it is static.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_fwd.h"
#include "platform/physics/runtime_slot.h"

namespace td {

/// One piece of a collider in its object's local space, offset applied, before the object's scale.
struct ColliderShape {
  enum class Kind : uint8_t { Circle, Polygon, Chain, Loop };
  Kind kind = Kind::Circle;
  Vec2 center{};             // circle
  float radius = 0;          // circle
  std::vector<Vec2> points;  // polygon (convex, at most 8 points), chain or loop
};

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  // Read by the simulation before each step and by queries: changes by code count from then on.
  bool isTrigger = false;  // detects overlaps, pushes nothing
  Vec2 offset{};
  float density = 1;  // kg per square unit
  float friction = 0.4f;
  float bounciness = 0;

  /// The body this collider moves with; null for a static collider.
  Rigidbody2D* attachedRigidbody() const;
  /// True when the world point lies inside the collider (edges have no inside).
  bool overlapPoint(Vec2 worldPoint) const;
  /// True while the collider takes part in the simulation.
  bool isSimulated() const;

  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;

  static const TypeInfo& staticType();
  static void reflect(Reflect<Collider2D>& r);

 protected:
  Collider2D() = default;
  Collider2D(const Collider2D&) = default;
  /// The collider's pieces; remembers the values it used so that shapeChanged() can compare. Returns what
  /// is wrong with the shape fields, or "" when they are fine.
  virtual std::string buildShapes(std::vector<ColliderShape>& out) = 0;
  /// True when a shape field differs from what the last buildShapes() used.
  virtual bool shapeChanged() const = 0;

 private:
  friend class physics_detail::Impl;
  void setDensityField(physics_detail::NonNegative d);
  void setFrictionField(physics_detail::NonNegative f);
  void setBouncinessField(physics_detail::NonNegative b);

  RuntimeSlot<physics_detail::ColliderRec*> rec_;
};

}  // namespace td
