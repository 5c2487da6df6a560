#include "platform/physics/box_collider_2d.h"

#include "platform/physics/field_checks.h"

namespace td {

void BoxCollider2D::reflect(Reflect<BoxCollider2D>& r) {
  r.inherit<Collider2D>().property("size", &BoxCollider2D::setSizeField);
}
TD_DEFINE_COMPONENT(BoxCollider2D)

void BoxCollider2D::setSizeField(physics_detail::PositiveSize s) { size = s.value; }

std::string BoxCollider2D::buildShapes(std::vector<ColliderShape>& out) {
  built_.value = size;
  const float hx = size.x * 0.5f, hy = size.y * 0.5f;
  ColliderShape s;
  s.kind = ColliderShape::Kind::Polygon;
  s.points = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
  out.push_back(std::move(s));
  return "";
}

}  // namespace td
