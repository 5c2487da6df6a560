// RectMask: clips everything below its object to the object's rectangle, both what is drawn and where
// presses land: a carousel's window shows only the pictures inside it, and a picture slid out of it
// cannot be pressed. Masks inside masks clip to the overlap. A rotated mask clips to its bounds.
//
// Content: {"type": "RectMask"}
#pragma once

#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui_layout.h"

namespace td {

class RectMask final : public Component {
  TD_COMPONENT(RectMask)
};

/// For each laid-out node (in layout order, parents first), the rectangle in canvas units that its masks
/// clip it to, or nothing when no mask is above it.
void maskClips(const std::vector<UiNode>& nodes, std::vector<std::optional<Rect>>& out);
/// The same with each node's mask and parent already found: `masks[i]` is the first RectMask of node
/// i, or null; `parents[i]` the index of node i's parent in `nodes`, or -1 when it is not among them.
void maskClips(const std::vector<UiNode>& nodes, const std::vector<const RectMask*>& masks,
               const std::vector<int>& parents, std::vector<std::optional<Rect>>& out);

}  // namespace td
