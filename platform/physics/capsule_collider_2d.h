// A capsule collider: a rectangle with round ends, standing upright or lying down, centred on its offset.
#pragma once

#include "platform/physics/collider_2d.h"

namespace td {

enum class CapsuleDirection { Vertical, Horizontal };

class CapsuleCollider2D final : public Collider2D {
  TD_COMPONENT(CapsuleCollider2D)
 public:
  /// Overall width and height, round ends included.
  void setSize(Vec2 s);

 protected:
  std::string buildShapes(std::vector<ColliderShape>& out) const override;

 private:
  void setSizeField(physics_detail::PositiveSize s);
  Vec2 size_{0.5f, 1};
  CapsuleDirection direction_ = CapsuleDirection::Vertical;
};

}  // namespace td
