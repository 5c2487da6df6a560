/*
 * Builds a capsule from simple pieces: a rectangle with a circle at each end, or one circle when
 * no straight part is left. The direction decides which side of the size is the length.
 */
#include "platform/physics/capsule_collider_2d.h"

#include <algorithm>

#include "platform/physics/internal/field_checks.h"
#include "platform/physics/internal/polygon_pieces.h"

namespace td {

void CapsuleCollider2D::reflect(Reflect<CapsuleCollider2D>& r) {
  r.inherit<Collider2D>()
      .property("size", &CapsuleCollider2D::setSizeField)
      .enumField("direction", &CapsuleCollider2D::direction_,
                 {{"vertical", CapsuleDirection::Vertical}, {"horizontal", CapsuleDirection::Horizontal}});
}
TD_DEFINE_COMPONENT(CapsuleCollider2D)

void CapsuleCollider2D::setSizeField(physics_detail::PositiveSize s) {
  size_ = s.value;
}

void CapsuleCollider2D::setSize(Vec2 s) {
  if (s == size_) return;
  size_ = s;
  shapeChanged();
}

std::string CapsuleCollider2D::buildShapes(std::vector<ColliderShape>& out) const {
  const bool vertical = direction_ == CapsuleDirection::Vertical;
  const float across = vertical ? size_.x : size_.y;
  const float along = vertical ? size_.y : size_.x;
  // The smaller side sets the radius, so half can't go negative: a vertical 2 by 1 gives radius
  // 0.5 and half 0, which is a single circle.
  const float radius = std::min(across, along) * 0.5f;
  // A vertical 1 by 3 gives radius 0.5 and half 1, so the ends reach 1.5 from the centre.
  const float half = along * 0.5f - radius;  // from the centre to each round end's centre
  auto circle = [&](float at) {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Circle;
    s.center = vertical ? Vec2{0, at} : Vec2{at, 0};
    s.radius = radius;
    out.push_back(std::move(s));
  };
  // A rectangle this short would have corners almost on top of each other.
  if (half < physics_detail::kMinPointGap) {
    circle(0);
    return "";
  }
  ColliderShape box;
  box.kind = ColliderShape::Kind::Polygon;
  const float hx = vertical ? radius : half, hy = vertical ? half : radius;
  box.points = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
  out.push_back(std::move(box));
  circle(-half);
  circle(half);
  return "";
}

}  // namespace td
