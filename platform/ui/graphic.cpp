/*
 * Tests a press by taking its canvas point into the node's own space.
 */
#include "platform/ui/graphic.h"

namespace td {

bool Graphic::takesPress(const UiNode& node, Vec2 canvasPoint) const {
  return enabled() && raycastTarget && contains(node, node.toCanvas.inverse().apply(canvasPoint));
}

}  // namespace td
