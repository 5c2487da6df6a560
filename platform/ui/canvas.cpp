/*
 * Derives a canvas's scale and size from the screen, finds the outermost canvas above an object,
 * and keeps enabled canvases registered with the UiService. size() divides by scaleFactor(), so
 * both follow the same cached scale.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/world.h"
#include "platform/render/render_service.h"
#include "platform/ui/ui_service.h"

namespace td {

void Canvas::reflect(Reflect<Canvas>& r) {
  r.field("sortingOrder", &Canvas::sortingOrder)
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("match", &Canvas::match);
}
TD_DEFINE_COMPONENT(Canvas)

float Canvas::scaleFactor() const {
  const Vec2 screen = world().service<RenderService>().screenSize();
  const ScaleFrom from{screen.x, screen.y, referenceResolution.x, referenceResolution.y, match};
  // Comparing bytes lets a NaN setting match itself, which == would not, so the cache still holds.
  if (scaleKnown_ && std::memcmp(&from, &scaleFrom_, sizeof from) == 0) return scale_;
  scaleFrom_ = from;
  scaleKnown_ = true;
  // The negated tests also catch NaN. A scale of 1 keeps size() from dividing by zero.
  if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(screen.x > 0) || !(screen.y > 0))
    return scale_ = 1;
  // Blending in log space keeps a screen twice as wide and half as high at scale 1 for match 0.5.
  const float m = std::clamp(match, 0.0f, 1.0f);
  const float lw = std::log2(screen.x / referenceResolution.x),
              lh = std::log2(screen.y / referenceResolution.y);
  // A 3840 x 1080 screen at the default settings has lw 1 and lh 0, giving 2^0.5, about 1.41.
  return scale_ = std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::size() const {
  return world().service<RenderService>().screenSize() / scaleFactor();
}

Canvas* Canvas::rootOf(const Object& o) {
  Canvas* found = nullptr;
  // The walk goes on to the top, so the outermost canvas wins.
  for (const Object* p = &o; p; p = p->parent())
    if (Canvas* c = p->getComponent<Canvas>()) found = c;
  return found;
}

void Canvas::onEnabled() {
  world().service<UiService>().add(this);
}
void Canvas::onDisabled() {
  world().service<UiService>().remove(this);
}

}  // namespace td
