// Graphic: the base of the components that show something on a canvas (images, labels) and may take
// pointer presses there. The interface lays out each object, then asks its graphics to paint themselves
// into the frame's list and, for presses, whether they cover the pointer; new kinds of interface
// graphic plug in by deriving from it. An object's graphics paint in the order of its components.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/renderer.h"
#include "platform/ui/paint_key.h"
#include "platform/ui/ui_layout.h"

namespace td {

class Button;
class World;

/// What a graphic paints into: the frame's list, and how canvas units map to screen pixels.
struct PaintContext {
  World& world;
  DrawListBuilder& out;
  float scale = 1;         // screen pixels per canvas unit
  float screenHeight = 0;  // pixels
  /// The button whose state this graphic shows (it is the button's target), or null.
  const Button* look = nullptr;

  /// A point in canvas units as screen pixels, origin top left.
  Vec2 toScreen(Vec2 canvas) const { return {canvas.x * scale, screenHeight - canvas.y * scale}; }
};

class Graphic : public Component {
 public:
  /// Presses on it go to it (and its button), never to what lies below.
  bool raycastTarget = true;

  /// Adds this graphic's commands for the frame, laid out as `node`.
  virtual void paint(const UiNode& node, PaintContext& ctx) = 0;
  /// Adds to `key` everything that paint() reads besides the node, the context's scale and screen,
  /// whether it is enabled and which button lends it its look (the interface compares those itself),
  /// and the text measure: while the key and those stay the same, the commands it painted last are
  /// drawn again. False, as here, paints it every frame (graphics that move by themselves).
  virtual bool paintKey(const PaintContext& ctx, PaintKey& key) const {
    (void)ctx, (void)key;
    return false;
  }
  /// Whether a point in the node's own space (around its pivot) is on the graphic: its rectangle.
  virtual bool contains(const UiNode& node, Vec2 local) const { return node.local.contains(local); }

  /// Takes a press at this point in canvas units: enabled, a raycast target, and on it.
  bool takesPress(const UiNode& node, Vec2 canvasPoint) const;
};

/// Calls `f(Graphic&)` for each live graphic of the object, in component order.
template <class F>
void forEachGraphic(const Object& o, F&& f) {
  for (const auto& c : o.components())
    if (auto* g = detail::componentAs<Graphic>(c.get()); g && static_cast<const Tracked*>(g)->alive()) f(*g);
}

}  // namespace td
