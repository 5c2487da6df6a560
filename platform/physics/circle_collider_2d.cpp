/*
 * Describes a circle to the physics as one piece with the stored radius. A new radius from
 * setRadius asks for a rebuild, and an equal one costs nothing.
 */
#include "platform/physics/circle_collider_2d.h"

#include "platform/physics/internal/field_checks.h"

namespace td {

void CircleCollider2D::reflect(Reflect<CircleCollider2D>& r) {
  r.inherit<Collider2D>().property("radius", &CircleCollider2D::setRadiusField);
}
TD_DEFINE_COMPONENT(CircleCollider2D)

void CircleCollider2D::setRadiusField(physics_detail::PositiveLength r) {
  radius_ = r.value;
}

void CircleCollider2D::setRadius(float r) {
  if (r == radius_) return;
  radius_ = r;
  shapeChanged();
}

std::string CircleCollider2D::buildShapes(std::vector<ColliderShape>& out) const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Circle;
  // The centre keeps its default, the local origin.
  s.radius = radius_;
  out.push_back(std::move(s));
  return "";
}

}  // namespace td
