// LineRenderer: a thick line through its points, its colour running from the start colour to the end
// colour along its length. Points are world positions, or positions relative to the object when
// `useWorldSpace` is off. Shown while the component is enabled.
//
// Content: {"type": "LineRenderer", "points": [[0,0,0],[1,0,0]], "width": 0.1,
//           "startColor": [1,1,1,1], "endColor": [1,1,1,1], "useWorldSpace": true,
//           "sortingLayer": 0, "sortingOrder": 0}
#pragma once

#include <vector>

#include "platform/core/reflection.h"
#include "platform/render/animatable.h"
#include "platform/render/renderer.h"

namespace td {

class LineRenderer final : public Renderer, public ColorTarget {
  TD_COMPONENT(LineRenderer)
 public:
  float width = 0.1f;  // world units
  Color startColor = Color::white();
  Color endColor = Color::white();
  bool useWorldSpace = true;

  int positionCount() const { return static_cast<int>(points_.size()); }
  /// Grows with points at the origin or drops the last ones; negative counts as 0.
  void setPositionCount(int n);
  /// Out-of-range indices are ignored (read as the origin).
  void setPosition(int index, Vec3 p);
  Vec3 position(int index) const;
  void setPositions(std::vector<Vec3> points) { points_ = std::move(points); }

  /// The animator tints both ends alike.
  Color color() const override { return startColor; }
  void setColor(Color c) override { startColor = endColor = c; }

  void render(const RenderView& view, DrawListBuilder& out) override;

 private:
  std::vector<Vec3> points_;
};

}  // namespace td
