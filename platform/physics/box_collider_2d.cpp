/*
 * Describes a box to the physics as one four-cornered polygon around the local origin. setSize
 * asks for a rebuild through shapeChanged, while the reflected field only stores the checked
 * value.
 */
#include "platform/physics/box_collider_2d.h"

#include "platform/physics/internal/field_checks.h"

namespace td {

void BoxCollider2D::reflect(Reflect<BoxCollider2D>& r) {
  r.inherit<Collider2D>().property("size", &BoxCollider2D::setSizeField);
}
TD_DEFINE_COMPONENT(BoxCollider2D)

void BoxCollider2D::setSizeField(physics_detail::PositiveSize s) {
  size_ = s.value;
}

void BoxCollider2D::setSize(Vec2 s) {
  if (s == size_) return;
  size_ = s;
  shapeChanged();
}

std::string BoxCollider2D::buildShapes(std::vector<ColliderShape>& out) const {
  const float hx = size_.x * 0.5f, hy = size_.y * 0.5f;
  ColliderShape s;
  s.kind = ColliderShape::Kind::Polygon;
  // Counter-clockwise from the lower left: a size of 2 by 1 gives x from -1 to 1 and y from -0.5
  // to 0.5.
  s.points = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
  out.push_back(std::move(s));
  return "";
}

}  // namespace td
