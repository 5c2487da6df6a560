// Overlap queries: colliders touching a circle or holding a point, oldest first.
#include <algorithm>

#include "platform/physics/internal/physics_impl.h"

namespace td::physics_detail {

namespace {

// Collects broad-phase candidates only; returning true keeps the query going. Their boxes overlap
// the search box, but the shapes may not, so callers test each one exactly.
struct Gather final : b2QueryCallback {
  std::vector<b2Fixture*>* out;
  bool ReportFixture(b2Fixture* f) override {
    out->push_back(f);
    return true;
  }
};

}  // namespace

// A collider hit through several fixtures is listed repeatedly; sorting brings the repeats
// together for unique. Records without a component are skipped. The caller's list is emptied,
// which readies the shared found list for the next query.
std::vector<Collider2D*> Impl::collect(std::vector<ColliderRec*>& recs) {
  std::sort(recs.begin(), recs.end(),
            [](const ColliderRec* x, const ColliderRec* y) { return x->serial < y->serial; });
  recs.erase(std::unique(recs.begin(), recs.end()), recs.end());
  std::vector<Collider2D*> out;
  out.reserve(recs.size());
  for (ColliderRec* r : recs)
    if (r->comp) out.push_back(r->comp);
  recs.clear();
  return out;
}

std::vector<Collider2D*> Impl::overlapCircle(Vec2 center, float radius, LayerMask mask, bool triggers) {
  // Brings pending colliders and moved transforms into the simulation before it is searched.
  prepare();
  // Written as a negation so that NaN becomes zero as well as negative values.
  if (!(radius >= 0)) radius = 0;
  std::vector<b2Fixture*> fixtures;
  Gather g;
  g.out = &fixtures;
  b2AABB box;
  box.lowerBound = {center.x - radius, center.y - radius};
  box.upperBound = {center.x + radius, center.y + radius};
  b2.QueryAABB(&g, box);
  b2CircleShape circle;
  circle.m_p = b2v(center);
  circle.m_radius = radius;
  b2Transform identity;
  // The circle's centre is already in world coordinates.
  identity.SetIdentity();
  for (b2Fixture* f : fixtures) {
    ColliderRec* r = recOf(f);
    if ((!triggers && f->IsSensor()) || !mask.contains(r->object->layer())) continue;
    const b2Shape* s = f->GetShape();
    // A chain has one child per edge, and one hit is enough.
    for (int32 i = 0; i < s->GetChildCount(); ++i)
      if (b2TestOverlap(&circle, 0, s, i, identity, f->GetBody()->GetTransform())) {
        found.push_back(r);
        break;
      }
  }
  return collect(found);
}

std::vector<Collider2D*> Impl::overlapPoint(Vec2 point, LayerMask mask, bool triggers) {
  prepare();
  std::vector<b2Fixture*> fixtures;
  Gather g;
  g.out = &fixtures;
  b2AABB box;
  box.lowerBound = {point.x - 1e-4f, point.y - 1e-4f};
  box.upperBound = {point.x + 1e-4f, point.y + 1e-4f};
  b2.QueryAABB(&g, box);
  for (b2Fixture* f : fixtures) {
    ColliderRec* r = recOf(f);
    if ((!triggers && f->IsSensor()) || !mask.contains(r->object->layer())) continue;
    // The small box only finds candidates; this decides. Edges and chains have no inside, so they
    // never match.
    if (f->TestPoint(b2v(point))) found.push_back(r);
  }
  return collect(found);
}

}  // namespace td::physics_detail
