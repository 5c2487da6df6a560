// A circle collider, centred on its offset.
#pragma once

#include "platform/physics/collider_2d.h"

namespace td {

class CircleCollider2D final : public Collider2D {
  TD_COMPONENT(CircleCollider2D)
 public:
  void setRadius(float r);

 protected:
  std::string buildShapes(std::vector<ColliderShape>& out) const override;

 private:
  void setRadiusField(physics_detail::PositiveLength r);
  float radius_ = 0.5f;
};

}  // namespace td
