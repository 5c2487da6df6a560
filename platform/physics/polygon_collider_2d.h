// A polygon collider from one outline of points (convex or not, without crossings), moved by its offset.
#pragma once

#include "platform/physics/collider_2d.h"

namespace td {

class PolygonCollider2D final : public Collider2D {
  TD_COMPONENT(PolygonCollider2D)
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> p);

 protected:
  std::string buildShapes(std::vector<ColliderShape>& out) const override;

 private:
  void setPointsField(physics_detail::PolygonPoints p);
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace td
