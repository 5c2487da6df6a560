// Interface layout: where each object under a canvas sits, as a rectangle in its own space and the map
// from there to canvas units (origin bottom left). Rect layouts, positions, rotations about z and
// scales pass from parent to child; objects that are not shown are left out with their subtree.
#pragma once

#include <cstring>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/rect_layout.h"

namespace td {

class Canvas;
class Object;

/// A 2D affine map: local (x, y) to (a x + c y + tx, b x + d y + ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  /// The inverse map; a collapsed map (zero scale) maps everything to the origin.
  Affine2 inverse() const;
};

/// One laid-out interface object: its rectangle in its own space and the map from there to canvas units.
struct UiNode {
  Object* object = nullptr;
  Affine2 toCanvas;
  Rect local;        // around the pivot
  Vec2 scale{1, 1};  // accumulated, for sizes
  float angle = 0;   // accumulated degrees about z
};

/// The canvas itself: its whole size, unmoved.
UiNode rootNode(const Canvas& c);
/// The same with the canvas's size already known.
UiNode rootNode(const Canvas& c, Vec2 size);
/// An object inside its parent's node.
UiNode childNode(const UiNode& parent, const Object& o);

/// All that an object's layout reads besides its parent's: its RectLayout's fields (the defaults
/// without one) and its local pose.
struct LayoutInputs {
  Vec2 anchorMin, anchorMax, pivot, sizeDelta;
  Vec3 position;
  Quat rotation;
  Vec3 scale;
  static LayoutInputs of(const Object& o, const RectLayout* rl);
  /// Equal to the bit: -0 and 0 differ, as the layout may tell them apart.
  bool sameBits(const LayoutInputs& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};
/// The same from inputs already read.
UiNode childNode(const UiNode& parent, const Object& o, const LayoutInputs& in);
/// The canvas and every shown object below it, parents before children (the drawing order). Sliders
/// show their value on their fill first.
void layoutCanvas(Canvas& c, std::vector<UiNode>& out);

}  // namespace td
