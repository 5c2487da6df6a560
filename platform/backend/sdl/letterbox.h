// The game's reference screen (1920 x 1080 by default) fitted into a window of any shape: scaled to fit,
// centred, with bars on the two long sides.
#pragma once

#include "platform/core/math.h"

namespace td {

struct Letterbox {
  float scale = 1;        // output pixels per reference pixel
  Vec2 offset;            // top left of the game's view in output pixels
  Vec2 size{1920, 1080};  // the view in output pixels

  /// The largest centred view of `reference`'s shape inside `output`.
  static Letterbox fit(Vec2 output, Vec2 reference);
  Vec2 toOutput(Vec2 ref) const { return {offset.x + ref.x * scale, offset.y + ref.y * scale}; }
  Vec2 toReference(Vec2 out) const { return {(out.x - offset.x) / scale, (out.y - offset.y) / scale}; }
};

}  // namespace td
