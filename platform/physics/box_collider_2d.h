// A rectangle collider, centred on its offset.
#pragma once

#include "platform/physics/collider_2d.h"

namespace td {

class BoxCollider2D final : public Collider2D {
  TD_COMPONENT(BoxCollider2D)
 public:
  Vec2 size() const { return size_; }
  void setSize(Vec2 s);

 protected:
  std::string buildShapes(std::vector<ColliderShape>& out) const override;

 private:
  void setSizeField(physics_detail::PositiveSize s);
  Vec2 size_{1, 1};
};

}  // namespace td
