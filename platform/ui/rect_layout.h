// RectLayout: the rectangle of an interface object inside its parent's rectangle. The anchors (0..1 of
// the parent) give a reference area; `sizeDelta` is added to its size; the object's position (x, y,
// in canvas units) moves its pivot from the anchors' reference point (the area's point at `pivot`).
// Its scale and rotation about z apply around the pivot and pass to its children. An object below a
// canvas without a RectLayout covers its parent's rectangle.
//
// Content: {"type": "RectLayout", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
//           "sizeDelta": [100, 100]}  and the object's "position": [x, y] as the anchored position.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace td {

/// An axis-aligned rectangle.
struct Rect {
  Vec2 min, max;
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectLayout final : public Component {
  TD_COMPONENT(RectLayout)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  /// The position of the pivot from the anchors' reference point: the object's local x and y.
  Vec2 anchoredPosition() const;
  void setAnchoredPosition(Vec2 p);

  /// This frame's bounds on screen in pixels, origin top left (rotation widens them); empty when the
  /// object is not under an active canvas.
  Rect screenRect() const;
  /// The bounds in canvas units (origin bottom left), as laid out now.
  Rect canvasRect() const;
};

}  // namespace td
