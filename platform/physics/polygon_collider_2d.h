// A polygon collider from one outline of points (convex or not, without crossings), moved by its offset.
#pragma once

#include "platform/physics/collider_2d.h"

namespace td {

class PolygonCollider2D final : public Collider2D {
  TD_COMPONENT(PolygonCollider2D)
 public:
  std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

 protected:
  std::string buildShapes(std::vector<ColliderShape>& out) override;
  bool shapeChanged() const override { return points != built_.value; }

 private:
  void setPointsField(physics_detail::PolygonPoints p);
  RuntimeSlot<std::vector<Vec2>> built_;
};

}  // namespace td
