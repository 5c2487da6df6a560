// The interface overlay: every canvas's graphics, canvas by canvas in sorting order.
#include "platform/core/world.h"
#include "platform/render/render_service.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/ui_service.h"

namespace td {

void UiService::paint(DrawListBuilder& out) {
  const float screenH = world_.service<RenderService>().screenSize().y;
  sortCanvases(paintCanvases_);
  for (const CanvasEntry& e : paintCanvases_) {
    Canvas& c = *e.canvas;
    PaintContext ctx{world_, out, c.scaleFactor(), screenH};
    layoutCanvas(c, nodes_);
    // Buttons shown on this canvas lend their look to their targets.
    looks_.clear();
    for (const UiNode& n : nodes_)
      if (const Button* b = n.object->getComponent<Button>(); b && b->enabled())
        if (const Image* t = b->target()) looks_.emplace_back(t, b);
    maskClips(nodes_, clips_);
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const UiNode& n = nodes_[i];
      const size_t first = out.count();
      forEachGraphic(*n.object, [&](Graphic& g) {
        if (!g.enabled()) return;
        ctx.look = nullptr;
        for (auto& [target, b] : looks_)
          if (target == &g) ctx.look = b;
        g.paint(n, ctx);
      });
      if (!clips_[i]) continue;
      // Canvas y runs up, the screen's down: the rectangle's top is its max y.
      const Vec2 a = ctx.toScreen({clips_[i]->min.x, clips_[i]->max.y});
      const Vec2 b = ctx.toScreen({clips_[i]->max.x, clips_[i]->min.y});
      for (size_t k = first; k < out.count(); ++k) {
        DrawCommand& d = out.at(k);
        d.clipped = true;
        d.clipMin = a;
        d.clipMax = b;
      }
    }
  }
}

}  // namespace td
