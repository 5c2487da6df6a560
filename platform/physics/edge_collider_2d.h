// A chain of line segments, for ground and walls. It collides on both sides; `closed` joins the last
// point to the first.
#pragma once

#include "platform/physics/collider_2d.h"

namespace td {

class EdgeCollider2D final : public Collider2D {
  TD_COMPONENT(EdgeCollider2D)
 public:
  std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};
  bool closed = false;

 protected:
  std::string buildShapes(std::vector<ColliderShape>& out) override;
  bool shapeChanged() const override { return points != built_.value || closed != builtClosed_.value; }

 private:
  void setPointsField(physics_detail::ChainPoints p);
  RuntimeSlot<std::vector<Vec2>> built_;
  RuntimeSlot<bool> builtClosed_;
};

}  // namespace td
