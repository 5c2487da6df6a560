// Outline checks and the split of a polygon outline into convex pieces the simulation can hold.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

namespace td::physics_detail {

inline constexpr float kMinPointGap = 0.01f;  // closer points would be merged by the simulation
inline constexpr int kMaxPieceVertices = 8;

/// Empty when the points make a usable polygon outline, otherwise what is wrong with them.
std::string polygonProblem(const std::vector<Vec2>& points);
/// Empty when the points make a usable edge chain, otherwise what is wrong with them.
std::string chainProblem(const std::vector<Vec2>& points, bool closed);
/// Convex pieces of at most 8 points, counter-clockwise, covering the outline (which polygonProblem accepts).
void convexPieces(const std::vector<Vec2>& outline, std::vector<std::vector<Vec2>>& out);
/// The convex hull of the points, counter-clockwise, with points closer than kMinPointGap / 2 merged;
/// empty when it has no area worth simulating.
std::vector<Vec2> usableHull(const std::vector<Vec2>& points);

}  // namespace td::physics_detail
