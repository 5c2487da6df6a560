/*
 * Describes a line of points to the physics as one piece: a loop when closed, otherwise an open
 * chain. setPoints asks for a rebuild only if the list differs.
 */
#include "platform/physics/edge_collider_2d.h"

#include "platform/physics/internal/field_checks.h"

namespace td {

void EdgeCollider2D::reflect(Reflect<EdgeCollider2D>& r) {
  r.inherit<Collider2D>()
      .property("points", &EdgeCollider2D::setPointsField)
      .field("closed", &EdgeCollider2D::closed_);
}
TD_DEFINE_COMPONENT(EdgeCollider2D)

void EdgeCollider2D::setPointsField(physics_detail::ChainPoints p) {
  points_ = std::move(p.value);
}

void EdgeCollider2D::setPoints(std::vector<Vec2> p) {
  if (p == points_) return;
  points_ = std::move(p);
  shapeChanged();
}

std::string EdgeCollider2D::buildShapes(std::vector<ColliderShape>& out) const {
  ColliderShape s;
  s.kind = closed_ ? ColliderShape::Kind::Loop : ColliderShape::Kind::Chain;
  // Copied, not moved: points_ must survive for the next build and for the comparison in
  // setPoints.
  s.points = points_;
  out.push_back(std::move(s));
  return "";
}

}  // namespace td
