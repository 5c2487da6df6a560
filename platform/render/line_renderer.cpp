/*
 * Draws a polyline as one thick Line command per pair of neighbouring points, with a colour
 * gradient spread over the whole length. Rendering walks the points twice: first to sum the
 * length, then to emit each segment with the colours at its two ends.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>

#include "platform/core/world.h"

namespace td {

void LineRenderer::reflect(Reflect<LineRenderer>& r) {
  // The casts turn pointers to the base's members into pointers to members of this class, the type
  // the other fields have.
  r.field("points", &LineRenderer::points_)
      .field("width", &LineRenderer::width)
      .field("startColor", &LineRenderer::startColor)
      .field("endColor", &LineRenderer::endColor)
      .field("useWorldSpace", &LineRenderer::useWorldSpace)
      .field("sortingLayer", static_cast<int LineRenderer::*>(&Renderer::sortingLayer))
      .field("sortingOrder", static_cast<int LineRenderer::*>(&Renderer::sortingOrder));
}
TD_DEFINE_COMPONENT(LineRenderer)

void LineRenderer::setPositionCount(int n) {
  points_.resize(static_cast<size_t>(std::max(0, n)));
}

void LineRenderer::setPosition(int i, Vec3 p) {
  if (i >= 0 && i < positionCount()) points_[static_cast<size_t>(i)] = p;
}

Vec3 LineRenderer::position(int i) const {
  return i >= 0 && i < positionCount() ? points_[static_cast<size_t>(i)] : Vec3{};
}

void LineRenderer::render(const RenderView& view, DrawListBuilder& out) {
  if (points_.size() < 2 || width <= 0) return;
  const Transform& t = transform();
  // Local points are transformed before anything is measured, so lengths and gradient shares
  // follow the object's scale.
  auto at = [&](size_t i) { return useWorldSpace ? points_[i] : t.transformPoint(points_[i]); };
  float total = 0;
  for (size_t i = 1; i < points_.size(); ++i) total += Vec3::distance(at(i - 1), at(i));
  float run = 0;
  for (size_t i = 1; i < points_.size(); ++i) {
    const Vec3 p = at(i - 1), q = at(i);
    const float len = Vec3::distance(p, q);
    DrawCommand& c = out.add(DrawCommand::Kind::Line);
    c.a = view.toPixels(p.xy());
    c.b = view.toPixels(q.xy());
    c.width = width * view.pixelsPerUnit;
    // Colours by the share of the length, so a bend does not restart the gradient.
    const float f0 = total > 0 ? run / total : 0, f1 = total > 0 ? (run + len) / total : 1;
    // With segments of length 1 and 3, the first runs from share 0 to 0.25 and the second from
    // 0.25 to 1.
    c.color = Color::lerp(startColor, endColor, f0);
    c.color2 = Color::lerp(startColor, endColor, f1);
    c.layer = sortingLayer;
    run += len;
  }
}

}  // namespace td
