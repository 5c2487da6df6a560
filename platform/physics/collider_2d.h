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
#include "platform/physics/setting.h"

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

  // Settings take effect at once.
  void setTrigger(bool t);
  /// A trigger detects overlaps and pushes nothing. Reads and assigns like a bool.
  Setting<bool, Collider2D, &Collider2D::setTrigger> isTrigger{*this, false};
  Vec2 offset() const { return offset_; }
  void setDensity(float d);  // kg per square unit
  float bounciness() const { return bounciness_; }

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
  Collider2D(const Collider2D& o);
  /// The collider's pieces. Returns what is wrong with the shape's values, or "" when they are fine.
  virtual std::string buildShapes(std::vector<ColliderShape>& out) const = 0;
  /// Subclasses call this when a shape value changes.
  void shapeChanged();

 private:
  friend class physics_detail::Impl;
  void setDensityField(physics_detail::NonNegative d);
  void setFrictionField(physics_detail::NonNegative f);
  void setBouncinessField(physics_detail::NonNegative b);
  void materialChanged();

  Vec2 offset_{};
  float density_ = 1;
  float friction_ = 0.4f;
  float bounciness_ = 0;
  RuntimeSlot<physics_detail::ColliderRec*> rec_;
};

}  // namespace td
