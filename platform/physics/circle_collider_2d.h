// A circle collider, centred on its offset.
#pragma once

#include "platform/physics/collider_2d.h"

namespace td {

class CircleCollider2D final : public Collider2D {
  TD_COMPONENT(CircleCollider2D)
 public:
  float radius = 0.5f;

 protected:
  std::string buildShapes(std::vector<ColliderShape>& out) override;
  bool shapeChanged() const override { return radius != built_.value; }

 private:
  void setRadiusField(physics_detail::PositiveLength r);
  RuntimeSlot<float> built_;
};

}  // namespace td
