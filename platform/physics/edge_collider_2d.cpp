#include "platform/physics/edge_collider_2d.h"

#include "platform/physics/field_checks.h"

namespace td {

void EdgeCollider2D::reflect(Reflect<EdgeCollider2D>& r) {
  r.inherit<Collider2D>().property("points", &EdgeCollider2D::setPointsField).field("closed", &EdgeCollider2D::closed);
}
TD_DEFINE_COMPONENT(EdgeCollider2D)

void EdgeCollider2D::setPointsField(physics_detail::ChainPoints p) { points = std::move(p.value); }

std::string EdgeCollider2D::buildShapes(std::vector<ColliderShape>& out) {
  built_.value = points;
  builtClosed_.value = closed;
  ColliderShape s;
  s.kind = closed ? ColliderShape::Kind::Loop : ColliderShape::Kind::Chain;
  s.points = points;
  out.push_back(std::move(s));
  return "";
}

}  // namespace td
