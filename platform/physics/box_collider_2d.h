// A rectangle collider, centred on its offset.
#pragma once

#include "platform/physics/collider_2d.h"

namespace td {

class BoxCollider2D final : public Collider2D {
  TD_COMPONENT(BoxCollider2D)
 public:
  Vec2 size{1, 1};

 protected:
  std::string buildShapes(std::vector<ColliderShape>& out) override;
  bool shapeChanged() const override { return size != built_.value; }

 private:
  void setSizeField(physics_detail::PositiveSize s);
  RuntimeSlot<Vec2> built_;
};

}  // namespace td
