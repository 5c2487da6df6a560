#include "platform/physics/circle_collider_2d.h"

#include "platform/physics/field_checks.h"

namespace td {

void CircleCollider2D::reflect(Reflect<CircleCollider2D>& r) {
  r.inherit<Collider2D>().property("radius", &CircleCollider2D::setRadiusField);
}
TD_DEFINE_COMPONENT(CircleCollider2D)

void CircleCollider2D::setRadiusField(physics_detail::PositiveLength r) { radius = r.value; }

std::string CircleCollider2D::buildShapes(std::vector<ColliderShape>& out) {
  built_.value = radius;
  ColliderShape s;
  s.kind = ColliderShape::Kind::Circle;
  s.radius = radius;
  out.push_back(std::move(s));
  return "";
}

}  // namespace td
