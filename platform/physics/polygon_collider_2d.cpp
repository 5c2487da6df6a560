/*
 * Feeds the collider base with shapes made from one outline: buildShapes checks the stored points,
 * cuts them into convex pieces and emits a polygon shape for each.
 */
#include "platform/physics/polygon_collider_2d.h"

#include "platform/physics/internal/field_checks.h"
#include "platform/physics/internal/polygon_pieces.h"

namespace td {

void PolygonCollider2D::reflect(Reflect<PolygonCollider2D>& r) {
  r.inherit<Collider2D>().property("points", &PolygonCollider2D::setPointsField);
}
TD_DEFINE_COMPONENT(PolygonCollider2D)

void PolygonCollider2D::setPointsField(physics_detail::PolygonPoints p) {
  points_ = std::move(p.value);
}

void PolygonCollider2D::setPoints(std::vector<Vec2> p) {
  // Assigning the same points again does not reach shapeChanged().
  if (p == points_) return;
  points_ = std::move(p);
  shapeChanged();
}

// An empty result means success; a failed check returns the reason before anything is added to
// `out`.
std::string PolygonCollider2D::buildShapes(std::vector<ColliderShape>& out) const {
  if (std::string why = physics_detail::polygonProblem(points_); !why.empty())
    return "is not a usable outline: it " + why;
  std::vector<std::vector<Vec2>> pieces;
  physics_detail::convexPieces(points_, pieces);
  for (auto& p : pieces) {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Polygon;
    s.points = std::move(p);
    out.push_back(std::move(s));
  }
  return "";
}

}  // namespace td
