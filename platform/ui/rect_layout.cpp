/*
 * Derives a rectangle's bounds from the interface service's layout, and keeps the anchored
 * position in the object's transform instead of a field of its own. Both bounds queries ask for
 * the layout anew and return an empty rectangle when there is none.
 */
#include "platform/ui/rect_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/render/render_service.h"
#include "platform/ui/ui_service.h"

namespace td {

void RectLayout::reflect(Reflect<RectLayout>& r) {
  r.field("anchorMin", &RectLayout::anchorMin)
      .field("anchorMax", &RectLayout::anchorMax)
      .field("pivot", &RectLayout::pivot)
      .field("sizeDelta", &RectLayout::sizeDelta);
}
TD_DEFINE_COMPONENT(RectLayout)

Vec2 RectLayout::anchoredPosition() const {
  return transform().localPosition().xy();
}

void RectLayout::setAnchoredPosition(Vec2 p) {
  transform().setLocalPosition({p.x, p.y, transform().localPosition().z});
}

Rect RectLayout::canvasRect() const {
  UiNode n;
  float s = 1;
  if (!world().service<UiService>().layoutOf(object(), n, s)) return {};
  const Vec2 c[4] = {n.toCanvas.apply(n.local.min), n.toCanvas.apply({n.local.max.x, n.local.min.y}),
                     n.toCanvas.apply(n.local.max), n.toCanvas.apply({n.local.min.x, n.local.max.y})};
  // Starts from a corner, not from zero, which would stretch the bounds to the origin.
  Rect r{c[0], c[0]};
  for (const Vec2& p : c) {
    r.min = {std::min(r.min.x, p.x), std::min(r.min.y, p.y)};
    r.max = {std::max(r.max.x, p.x), std::max(r.max.y, p.y)};
  }
  return r;
}

Rect RectLayout::screenRect() const {
  UiNode n;
  float s = 1;
  if (!world().service<UiService>().layoutOf(object(), n, s)) return {};
  const Rect c = canvasRect();
  const float h = world().service<RenderService>().screenSize().y;
  // Flipping y swaps the ends: with h 1000 and scale 2, canvas y 100 to 200 becomes 600 to 800.
  return {{c.min.x * s, h - c.max.y * s}, {c.max.x * s, h - c.min.y * s}};
}

}  // namespace td
