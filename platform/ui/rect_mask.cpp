#include "platform/ui/rect_mask.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/object.h"

namespace td {

void RectMask::reflect(Reflect<RectMask>&) {}
TD_DEFINE_COMPONENT(RectMask)

namespace {

Rect boundsOf(const UiNode& n) {
  const Rect& r = n.local;
  const Vec2 corners[4] = {n.toCanvas.apply(r.min), n.toCanvas.apply({r.max.x, r.min.y}),
                           n.toCanvas.apply(r.max), n.toCanvas.apply({r.min.x, r.max.y})};
  Rect b{corners[0], corners[0]};
  for (const Vec2& c : corners) {
    b.min = {std::min(b.min.x, c.x), std::min(b.min.y, c.y)};
    b.max = {std::max(b.max.x, c.x), std::max(b.max.y, c.y)};
  }
  return b;
}

Rect overlap(const Rect& a, const Rect& b) {
  Rect r{{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
         {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
  // Disjoint masks leave nothing: an empty rectangle at the first one's corner.
  r.max = {std::max(r.max.x, r.min.x), std::max(r.max.y, r.min.y)};
  return r;
}

}  // namespace

void maskClips(const std::vector<UiNode>& nodes, std::vector<std::optional<Rect>>& out) {
  thread_local std::vector<const RectMask*> masks;
  masks.clear();
  for (const UiNode& n : nodes) masks.push_back(n.object->getComponent<RectMask>());
  maskClips(nodes, masks, out);
}

void maskClips(const std::vector<UiNode>& nodes, const std::vector<const RectMask*>& masks,
               std::vector<std::optional<Rect>>& out) {
  out.assign(nodes.size(), std::nullopt);
  // What each shown object clips its children to: its own clip, narrowed by its mask.
  std::unordered_map<const Object*, Rect> inner;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const UiNode& n = nodes[i];
    const Object* parent = n.object->parent();
    if (auto it = parent ? inner.find(parent) : inner.end(); it != inner.end()) out[i] = it->second;
    std::optional<Rect> mine = out[i];
    if (const RectMask* m = masks[i]; m && m->enabled()) {
      const Rect b = boundsOf(n);
      mine = mine ? overlap(*mine, b) : b;
    }
    if (mine) inner[n.object] = *mine;
  }
}

}  // namespace td
