// A capsule collider: a rectangle with round ends, standing upright or lying down, centred on its offset.
#pragma once

#include "platform/physics/collider_2d.h"

namespace td {

enum class CapsuleDirection { Vertical, Horizontal };

class CapsuleCollider2D final : public Collider2D {
  TD_COMPONENT(CapsuleCollider2D)
 public:
  Vec2 size{0.5f, 1};  // overall width and height, round ends included
  CapsuleDirection direction = CapsuleDirection::Vertical;

 protected:
  std::string buildShapes(std::vector<ColliderShape>& out) override;
  bool shapeChanged() const override { return size != builtSize_.value || direction != builtDirection_.value; }

 private:
  void setSizeField(physics_detail::PositiveSize s);
  RuntimeSlot<Vec2> builtSize_;
  RuntimeSlot<CapsuleDirection> builtDirection_;
};

}  // namespace td
