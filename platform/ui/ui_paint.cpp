// The interface overlay: every canvas's graphics, canvas by canvas in sorting order.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "platform/core/world.h"
#include "platform/render/render_service.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_service.h"

namespace td {

namespace {

// What a component is to painting depends only on its class, so it is worked out once per class (and
// thread) and kept by the address of its type information, as typed lookups keep theirs: one look at
// each component then answers the questions painting asks of it.
struct PaintRoles {
  const std::type_info* type = nullptr;
  bool graphic = false, button = false, mask = false, layout = false, slider = false;
};

PaintRoles rolesOf(Component& c) {
  constexpr size_t kSize = 64;  // far more component classes than an interface has
  thread_local PaintRoles known[kSize];
  const std::type_info* type = &typeid(c);
  auto workOut = [&] {
    return PaintRoles{type,
                      dynamic_cast<Graphic*>(&c) != nullptr,
                      dynamic_cast<Button*>(&c) != nullptr,
                      dynamic_cast<RectMask*>(&c) != nullptr,
                      dynamic_cast<RectLayout*>(&c) != nullptr,
                      dynamic_cast<Slider*>(&c) != nullptr};
  };
  size_t i = (reinterpret_cast<std::uintptr_t>(type) >> 4) % kSize;
  for (size_t probe = 0; probe < kSize; ++probe, i = (i + 1) % kSize) {
    if (known[i].type == type) return known[i];
    if (!known[i].type) return known[i] = workOut();
  }
  return workOut();
}

// Equal to the bit, so that a value that only compares equal (-0 and 0) still counts as a change.
bool sameBits(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
bool sameBits(const UiNode& a, const UiNode& b) {
  static_assert(std::is_standard_layout_v<UiNode>);
  constexpr size_t from = offsetof(UiNode, toCanvas), to = offsetof(UiNode, angle) + sizeof(float);
  static_assert(to - from == 13 * sizeof(float), "the layout's numbers lie together");
  return a.object == b.object && std::memcmp(reinterpret_cast<const char*>(&a) + from,
                                             reinterpret_cast<const char*>(&b) + from, to - from) == 0;
}
bool sameBits(const std::optional<Rect>& a, const std::optional<Rect>& b) {
  static_assert(sizeof(Rect) == 4 * sizeof(float));
  if (!a || !b) return !a && !b;
  return std::memcmp(&*a, &*b, sizeof(Rect)) == 0;
}

// Whether the object holds the very components it held when `parts` was made of them.
template <class Parts>
bool holdsSame(const Parts& parts, const Object& o) {
  const auto& comps = o.components();
  if (comps.size() != parts.size()) return false;
  for (size_t k = 0; k < parts.size(); ++k) {
    const Component* c = comps[k].get();
    const auto& p = parts[k];
    if (c != p.component || &typeid(*c) != p.type || static_cast<const Tracked*>(c)->alive() != p.alive)
      return false;
  }
  return true;
}

}  // namespace

UiService::PaintCache& UiService::paintCacheOf(const Canvas& c) {
  for (PaintCache& p : paintCaches_)
    if (p.canvas == &c) return p;
  paintCaches_.emplace_back().canvas = &c;
  return paintCaches_.back();
}

UiService::PaintNode& UiService::paintNodeAt(size_t i, Object& o, PaintCache& cache) {
  if (i == cache.nodes.size()) cache.nodes.emplace_back();
  PaintNode& p = cache.nodes[i];
  if (p.object == &o && holdsSame(p.parts, o)) return p;
  p = PaintNode{};
  p.object = &o;
  for (const auto& up : o.components()) {
    Component* part = up.get();
    const bool alive = static_cast<const Tracked*>(part)->alive();
    p.parts.push_back({part, &typeid(*part), alive});
    if (!alive) continue;
    const PaintRoles roles = rolesOf(*part);
    if (roles.graphic) p.graphics.push_back(static_cast<Graphic*>(part));
    if (roles.button && !p.button) p.button = static_cast<const Button*>(part);
    if (roles.mask && !p.mask) p.mask = static_cast<const RectMask*>(part);
    if (roles.layout && !p.layout) p.layout = static_cast<const RectLayout*>(part);
    if (roles.slider && !p.slider) p.slider = static_cast<Slider*>(part);
  }
  return p;
}

// As layoutCanvas, with what each object's components are to the layout taken from the cache, and the
// layout of each node kept while it and those above it are worked out from the same values.
void UiService::layoutForPaint(Canvas& c, Vec2 size, PaintCache& cache) {
  nodes_.clear();
  parents_.clear();
  ++cache.pass;
  PaintNode& p = paintNodeAt(0, c.object(), cache);
  if (Slider* s = p.slider; s && s->isActiveAndEnabled()) s->updateFill();
  const UiNode root = rootNode(c, size);
  const bool same = p.laidOut && p.laidIn + 1 == cache.pass && sameBits(root, p.laid);
  p.laid = root;
  p.laidOut = true;
  p.laidIn = cache.pass;
  nodes_.push_back(root);
  parents_.push_back(-1);
  for (auto& ch : c.object().children()) layoutForPaint(*ch, 0, same, cache);
}

void UiService::layoutForPaint(Object& o, int parent, bool parentSame, PaintCache& cache) {
  if (!o.activeSelf()) return;
  const size_t i = nodes_.size();
  PaintNode& p = paintNodeAt(i, o, cache);
  // A slider shows its value before its fill is laid out.
  if (p.slider && p.slider->isActiveAndEnabled()) p.slider->updateFill();
  const LayoutInputs in = LayoutInputs::of(o, p.layout);
  // A node left out of the last pass may have missed a change above it.
  const bool same =
      parentSame && p.laidOut && p.laidIn + 1 == cache.pass && p.parent == parent && in.sameBits(p.inputs);
  if (!same) {
    p.laid = childNode(nodes_[static_cast<size_t>(parent)], o, in);
    p.inputs = in;
    p.laidOut = true;
    p.parent = parent;
  }
  p.laidIn = cache.pass;
  nodes_.push_back(p.laid);
  parents_.push_back(parent);
  for (auto& ch : o.children()) layoutForPaint(*ch, static_cast<int>(i), same, cache);
}

void UiService::paint(DrawListBuilder& out) {
  RenderService& render = world_.service<RenderService>();
  const Vec2 screen = render.screenSize();
  const float screenH = screen.y;
  sortCanvases(paintCanvases_);
  std::erase_if(paintCaches_, [this](const PaintCache& p) {
    return std::none_of(paintCanvases_.begin(), paintCanvases_.end(),
                        [&p](const CanvasEntry& e) { return e.canvas == p.canvas; });
  });
  for (const CanvasEntry& e : paintCanvases_) {
    Canvas& c = *e.canvas;
    PaintContext ctx{world_, out, c.scaleFactor(), screenH};
    PaintCache& cache = paintCacheOf(c);
    layoutForPaint(c, screen / ctx.scale, cache);
    // Commands painted for another scale, screen or text measure are all painted anew.
    const uint64_t metrics = render.textMetricsVersion();
    const bool sameView =
        sameBits(cache.scale, ctx.scale) && sameBits(cache.screenHeight, screenH) && cache.metrics == metrics;
    cache.scale = ctx.scale;
    cache.screenHeight = screenH;
    cache.metrics = metrics;
    // Buttons shown on this canvas lend their look to their targets.
    looks_.clear();
    masks_.clear();
    bool masked = false;
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const PaintNode& p = cache.nodes[i];
      masks_.push_back(p.mask);
      masked = masked || p.mask;
      if (const Button* button = p.button; button && button->enabled())
        if (const Image* t = button->target()) looks_.emplace_back(t, button);
    }
    if (masked)
      maskClips(nodes_, masks_, parents_, clips_);
    else
      clips_.assign(nodes_.size(), std::nullopt);
    auto lookOf = [this](const Graphic* g) {
      const Button* look = nullptr;
      for (auto& [target, b] : looks_)
        if (target == g) look = b;
      return look;
    };
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const UiNode& n = nodes_[i];
      PaintNode& p = cache.nodes[i];
      key_.clear();
      bool keyed = true;
      for (const Graphic* g : p.graphics) {
        const bool on = g->enabled();
        key_.add(on);
        if (!on) continue;
        ctx.look = lookOf(g);
        key_.add(static_cast<const void*>(ctx.look));
        if (!g->paintKey(ctx, key_)) {
          keyed = false;
          break;
        }
      }
      if (keyed && p.painted && sameView && sameBits(p.node, n) && sameBits(p.clip, clips_[i]) &&
          p.key == key_) {
        for (const DrawCommand& d : p.commands) out.append(d);
        continue;
      }
      const size_t first = out.count();
      for (Graphic* g : p.graphics) {
        if (!g->enabled()) continue;
        ctx.look = lookOf(g);
        g->paint(n, ctx);
      }
      if (clips_[i]) {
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
      p.painted = keyed;
      if (!keyed) continue;
      p.node = n;
      p.clip = clips_[i];
      std::swap(p.key, key_);
      const auto from = out.list().commands.begin();
      p.commands.assign(from + static_cast<std::ptrdiff_t>(first),
                        from + static_cast<std::ptrdiff_t>(out.count()));
    }
  }
}

}  // namespace td
