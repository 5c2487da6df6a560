/*
 * Fits a reference screen into an output with one uniform scale.
 */
#include "platform/backend/sdl/letterbox.h"

#include <algorithm>

namespace td {

Letterbox Letterbox::fit(Vec2 output, Vec2 reference) {
  Letterbox l;
  if (output.x <= 0 || output.y <= 0 || reference.x <= 0 || reference.y <= 0) {
    l.scale = 1;
    l.size = reference;
    return l;
  }
  // The tighter axis decides: 2400 x 1080 for 1920 x 1080 gives min(1.25, 1) = 1 and offset (240,
  // 0).
  l.scale = std::min(output.x / reference.x, output.y / reference.y);
  l.size = reference * l.scale;
  // Whole pixels keep the bars crisp.
  l.offset = {static_cast<float>(static_cast<int>((output.x - l.size.x) / 2)),
              static_cast<float>(static_cast<int>((output.y - l.size.y) / 2))};
  return l;
}

}  // namespace td
