/*
 * Checks outlines and chains, cuts outlines into convex counter-clockwise pieces and builds small
 * hulls, all from point lists with no shared state. The two checks return a reason as text, and an
 * empty string means the points pass. convexPieces does not repeat those checks, so polygonProblem
 * has to run first. A convex outline is split as a fan; a concave one is ear clipped into
 * triangles, which are then merged greedily. Most geometric decisions rest on the sign of cross.
 */
#include "platform/physics/internal/polygon_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace td::physics_detail {

namespace {

// Twice the signed area of triangle o, a, b: positive when b lies left of the line from o to a,
// zero when the three are in line. (0,0), (1,0), (0,1) gives 1.
float cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum, with the modulo closing the last edge. Counter-clockwise outlines come out
// positive, clockwise ones negative.
float signedArea(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2 u = p[i], v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a * 0.5f;
}

// A true crossing needs the ends of each segment strictly on opposite sides of the other.
bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  const float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto onSegment = [](Vec2 p, Vec2 q, Vec2 r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  // A zero cross only puts a point on the infinite line, so the box test confirms it lies within
  // the segment. Touching therefore counts as crossing.
  return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) ||
         (d3 == 0 && onSegment(a, b, c)) || (d4 == 0 && onSegment(a, b, d));
}

// Zero passes, so points in line with their neighbours do not make an outline concave.
bool isConvexCcw(const std::vector<Vec2>& p) {
  for (size_t i = 0; i < p.size(); ++i)
    if (cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < 0) return false;
  return true;
}

// Expects a counter-clockwise triangle. Its border counts as inside, so a vertex touching a
// candidate ear blocks it.
bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

std::string describe(Vec2 v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%g, %g)", static_cast<double>(v.x), static_cast<double>(v.y));
  return buf;
}

}  // namespace

std::string polygonProblem(const std::vector<Vec2>& p) {
  if (p.size() < 3) return "needs at least 3 points, got " + std::to_string(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    // Tested before distances are trusted: a comparison with NaN is false, so the gap test alone
    // would let it through.
    if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return "has a point that is not a finite number";
    if (Vec2::distance(p[i], p[(i + 1) % p.size()]) < kMinPointGap)
      return "has points " + std::to_string(i) + " and " + std::to_string((i + 1) % p.size()) + " at " +
             describe(p[i]) + " closer than " + std::to_string(kMinPointGap).substr(0, 4);
  }
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      // Since touching counts as crossing, adjacent edges would be reported in every outline.
      // Edges 0 and n - 1 are adjacent through the wrap.
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a point
      if (segmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n]))
        return "crosses itself (edges " + std::to_string(i) + " and " + std::to_string(j) + ")";
    }
  // Three points in line get this far, because all edges of a triangle are neighbours and were
  // skipped above.
  if (std::fabs(signedArea(p)) < 1e-4f) return "encloses no area";
  return "";
}

std::string chainProblem(const std::vector<Vec2>& p, bool closed) {
  const size_t need = closed ? 3 : 2;
  if (p.size() < need)
    return "needs at least " + std::to_string(need) + " points, got " + std::to_string(p.size());
  // An open chain has no edge from last point to first, so 4 points give 3 edges and that gap goes
  // unchecked.
  const size_t edges = closed ? p.size() : p.size() - 1;
  for (size_t i = 0; i < p.size(); ++i)
    if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return "has a point that is not a finite number";
  for (size_t i = 0; i < edges; ++i)
    if (Vec2::distance(p[i], p[(i + 1) % p.size()]) < kMinPointGap)
      return "has points " + std::to_string(i) + " and " + std::to_string((i + 1) % p.size()) + " at " +
             describe(p[i]) + " closer than " + std::to_string(kMinPointGap).substr(0, 4);
  return "";
}

void convexPieces(const std::vector<Vec2>& outline, std::vector<std::vector<Vec2>>& out) {
  std::vector<Vec2> p = outline;
  // Everything below reads a positive cross as a convex corner, which holds only for
  // counter-clockwise order.
  if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
  if (isConvexCcw(p)) {
    // A fan of pieces sharing the first point, each at most 8 points.
    for (size_t start = 1; start + 1 < p.size(); start += kMaxPieceVertices - 2) {
      // With 10 points the pieces are 0..7 and then 0, 7, 8, 9: stepping by 6 makes neighbours
      // share the edge from 0 to 7.
      std::vector<Vec2> piece{p[0]};
      for (size_t k = start; k < p.size() && piece.size() < static_cast<size_t>(kMaxPieceVertices); ++k)
        piece.push_back(p[k]);
      if (piece.size() >= 3) out.push_back(std::move(piece));
    }
    return;
  }
  // Ear clipping, then neighbouring triangles are merged while the result stays convex.
  std::vector<std::vector<Vec2>> tris;
  std::vector<size_t> idx(p.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  size_t guard = 0;
  // Each pass removes one index or leaves the loop.
  while (idx.size() > 3 && guard++ < outline.size() * outline.size()) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size();
         ++i) {  // a point on a straight line between its neighbours adds nothing
      const size_t a = idx[(i + idx.size() - 1) % idx.size()], c = idx[(i + 1) % idx.size()];
      // Dropped without a triangle. Setting clipped skips the ear search, so the next pass starts
      // with fresh neighbours.
      if (std::fabs(cross(p[a], p[idx[i]], p[c])) < 1e-9f) {
        idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
        clipped = true;
        break;
      }
    }
    for (size_t i = 0; i < idx.size() && !clipped; ++i) {
      const size_t a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i], c = idx[(i + 1) % idx.size()];
      // A reflex corner cannot be an ear.
      if (cross(p[a], p[b], p[c]) <= 0) continue;
      bool empty = true;
      for (size_t k : idx)
        if (k != a && k != b && k != c && insideTriangle(p[k], p[a], p[b], p[c])) {
          empty = false;
          break;
        }
      if (!empty) continue;
      tris.push_back({p[a], p[b], p[c]});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;
  }
  if (idx.size() == 3) tris.push_back({p[idx[0]], p[idx[1]], p[idx[2]]});

  // Merge pieces that share an edge when the union is convex and small enough.
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < tris.size() && !merged; ++i)
      for (size_t j = i + 1; j < tris.size() && !merged; ++j) {
        auto& A = tris[i];
        auto& B = tris[j];
        // The two shared points are counted twice: two triangles give 3 + 3 - 2 = 4.
        if (A.size() + B.size() - 2 > static_cast<size_t>(kMaxPieceVertices)) continue;
        for (size_t ai = 0; ai < A.size() && !merged; ++ai) {
          const Vec2 a0 = A[ai], a1 = A[(ai + 1) % A.size()];
          for (size_t bi = 0; bi < B.size(); ++bi) {
            // Both pieces run counter-clockwise, so a shared edge appears in opposite directions.
            // Exact equality works because corners are unchanged copies from p.
            if (!(B[bi] == a1 && B[(bi + 1) % B.size()] == a0)) continue;
            std::vector<Vec2> u;
            // For A = a, b, c and B = b, a, d sharing edge a-b, the union becomes b, c, a, d.
            for (size_t k = 0; k < A.size(); ++k) u.push_back(A[(ai + 1 + k) % A.size()]);  // a1 ... a0
            for (size_t k = 2; k < B.size(); ++k) u.push_back(B[(bi + k) % B.size()]);      // after a0 in B
            if (isConvexCcw(u)) {
              A = std::move(u);
              // j is greater than i, so A keeps its slot. The erase invalidates B, hence the
              // restart of the search.
              tris.erase(tris.begin() + static_cast<std::ptrdiff_t>(j));
              merged = true;
            }
            break;
          }
        }
      }
  }
  for (auto& t : tris) out.push_back(std::move(t));
}

std::vector<Vec2> usableHull(const std::vector<Vec2>& points) {
  std::vector<Vec2> pts = points;
  // The hull is built by two sweeps over points in this order, the lower side first and the upper
  // side on the way back.
  std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Vec2> h(pts.size() * 2);
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  // t keeps the return sweep from popping corners of the finished lower side.
  for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], pts[i - 1]) <= 0) --k;
    h[k++] = pts[i - 1];
  }
  // The return sweep ends on the starting point, which is already first.
  h.resize(k > 1 ? k - 1 : k);
  std::vector<Vec2> out;
  for (Vec2 v : h) {
    bool near = false;
    for (Vec2 w : out) near = near || Vec2::distance(v, w) < kMinPointGap * 0.5f;
    if (!near) out.push_back(v);
  }
  // Counted after merging near points. A hull with more than kMaxPieceVertices corners also gives
  // an empty result.
  if (out.size() < 3 || out.size() > static_cast<size_t>(kMaxPieceVertices) || signedArea(out) < 1e-6f)
    out.clear();
  return out;
}

}  // namespace td::physics_detail
