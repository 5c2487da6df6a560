// The interface overlay: every canvas's graphics, canvas by canvas in sorting order.
#include <utility>

#include "platform/core/world.h"
#include "platform/render/render_service.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_service.h"

namespace td {

void UiService::paint(DrawListBuilder& out) {
  const float screenH = world_.service<RenderService>().screenSize().y;
  std::vector<std::pair<const Graphic*, const Button*>> looks;
  for (const CanvasEntry& e : sortedCanvases()) {
    Canvas& c = *e.canvas;
    PaintContext ctx{world_, out, c.scaleFactor(), screenH};
    layoutCanvas(c, nodes_);
    // Buttons shown on this canvas lend their look to their targets.
    looks.clear();
    for (const UiNode& n : nodes_)
      if (const Button* b = n.object->getComponent<Button>(); b && b->enabled())
        if (const Image* t = b->target()) looks.emplace_back(t, b);
    for (const UiNode& n : nodes_)
      forEachGraphic(*n.object, [&](Graphic& g) {
        if (!g.enabled()) return;
        ctx.look = nullptr;
        for (auto& [target, b] : looks)
          if (target == &g) ctx.look = b;
        g.paint(n, ctx);
      });
  }
}

}  // namespace td
