// A chain of line segments, for ground and walls. It collides on both sides; a closed chain joins the
// last point to the first.
#pragma once

#include "platform/physics/collider_2d.h"

namespace td {

class EdgeCollider2D final : public Collider2D {
  TD_COMPONENT(EdgeCollider2D)
 public:
  void setPoints(std::vector<Vec2> p);

 protected:
  std::string buildShapes(std::vector<ColliderShape>& out) const override;

 private:
  void setPointsField(physics_detail::ChainPoints p);
  std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
  bool closed_ = false;
};

}  // namespace td
