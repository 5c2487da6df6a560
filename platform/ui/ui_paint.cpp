// The interface overlay: every canvas's graphics, canvas by canvas in sorting order.
#include <cstdint>
#include <typeinfo>

#include "platform/core/world.h"
#include "platform/render/render_service.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/ui_service.h"

namespace td {

namespace {

// What a component is to painting depends only on its class, so it is worked out once per class (and
// thread) and kept by the address of its type information, as typed lookups keep theirs: one look at
// each component then answers the three questions painting asks of it.
struct PaintRoles {
  const std::type_info* type = nullptr;
  bool graphic = false, button = false, mask = false;
};

PaintRoles rolesOf(Component& c) {
  constexpr size_t kSize = 64;  // far more component classes than an interface has
  thread_local PaintRoles known[kSize];
  const std::type_info* type = &typeid(c);
  auto workOut = [&] {
    return PaintRoles{type, dynamic_cast<Graphic*>(&c) != nullptr, dynamic_cast<Button*>(&c) != nullptr,
                      dynamic_cast<RectMask*>(&c) != nullptr};
  };
  size_t i = (reinterpret_cast<std::uintptr_t>(type) >> 4) % kSize;
  for (size_t probe = 0; probe < kSize; ++probe, i = (i + 1) % kSize) {
    if (known[i].type == type) return known[i];
    if (!known[i].type) return known[i] = workOut();
  }
  return workOut();
}

}  // namespace

void UiService::paint(DrawListBuilder& out) {
  const float screenH = world_.service<RenderService>().screenSize().y;
  sortCanvases(paintCanvases_);
  for (const CanvasEntry& e : paintCanvases_) {
    Canvas& c = *e.canvas;
    PaintContext ctx{world_, out, c.scaleFactor(), screenH};
    layoutCanvas(c, nodes_);
    // Each node's first button and first mask, and its graphics in component order.
    looks_.clear();
    masks_.clear();
    graphics_.clear();
    graphicsFrom_.clear();
    for (const UiNode& n : nodes_) {
      const Button* button = nullptr;
      const RectMask* mask = nullptr;
      graphicsFrom_.push_back(graphics_.size());
      for (const auto& up : n.object->components()) {
        Component* part = up.get();
        if (!static_cast<const Tracked*>(part)->alive()) continue;
        const PaintRoles roles = rolesOf(*part);
        if (roles.graphic) graphics_.push_back(static_cast<Graphic*>(part));
        if (roles.button && !button) button = static_cast<const Button*>(part);
        if (roles.mask && !mask) mask = static_cast<const RectMask*>(part);
      }
      masks_.push_back(mask);
      // Buttons shown on this canvas lend their look to their targets.
      if (button && button->enabled())
        if (const Image* t = button->target()) looks_.emplace_back(t, button);
    }
    graphicsFrom_.push_back(graphics_.size());
    maskClips(nodes_, masks_, clips_);
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const UiNode& n = nodes_[i];
      const size_t first = out.count();
      for (size_t k = graphicsFrom_[i]; k < graphicsFrom_[i + 1]; ++k) {
        Graphic& g = *graphics_[k];
        if (!g.enabled()) continue;
        ctx.look = nullptr;
        for (auto& [target, b] : looks_)
          if (target == &g) ctx.look = b;
        g.paint(n, ctx);
      }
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
