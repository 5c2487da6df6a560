// Canvas: the root of a screen-space interface. Its descendants are laid out in canvas units, which
// map to screen pixels by one scale factor: the geometric mean of the width and height ratios to the
// reference resolution (`match` 0.5; 0 follows the width alone, 1 the height alone). At the 1920 x 1080
// reference one unit is one pixel. Canvases draw over the world, in rising sorting order; objects in
// one canvas draw in hierarchy order (a parent under its children). A canvas inside another canvas's
// subtree is laid out and drawn as part of that canvas.
//
// Content: {"type": "Canvas", "sortingOrder": 0, "referenceResolution": [1920, 1080], "match": 0.5}
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace td {

class Canvas final : public Component {
  TD_COMPONENT(Canvas)
 public:
  int sortingOrder = 0;
  Vec2 referenceResolution{1920, 1080};
  float match = 0.5f;

  /// Screen pixels per canvas unit for this screen.
  float scaleFactor() const;
  /// The canvas's size in canvas units.
  Vec2 size() const;
  /// The nearest canvas at or above `o` that is not inside another canvas, or null.
  static Canvas* rootOf(const Object& o);

  void onEnabled() override;
  void onDisabled() override;

 private:
  // The last scale worked out and what from, bit for bit: asked for several times a frame, it changes
  // only with the screen or these settings.
  struct ScaleFrom {
    float screenX, screenY, referenceX, referenceY, match;
  };
  mutable ScaleFrom scaleFrom_{};
  mutable float scale_ = 0;
  mutable bool scaleKnown_ = false;
};

}  // namespace td
