/*
 * Works out the clip rectangles of all nodes in one pass, parents before children. The short form
 * gathers masks and parent indices from the objects and hands them to the long one, which carries
 * clips downwards through a second array of what each node passes on. A node's own mask narrows
 * what its children get, not its own clip.
 */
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
  // Spans 0 to 10 and 20 to 30 give min 20 and max 10 here.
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
  std::unordered_map<const Object*, int> index;
  std::vector<int> parents;
  for (size_t i = 0; i < nodes.size(); ++i) {
    masks.push_back(nodes[i].object->getComponent<RectMask>());
    const Object* parent = nodes[i].object->parent();
    // A parent is found only if it came earlier in the list; otherwise the node starts without a
    // clip.
    const auto it = parent ? index.find(parent) : index.end();
    parents.push_back(it != index.end() ? it->second : -1);
    index[nodes[i].object] = static_cast<int>(i);
  }
  maskClips(nodes, masks, parents, out);
}

void maskClips(const std::vector<UiNode>& nodes, const std::vector<const RectMask*>& masks,
               const std::vector<int>& parents, std::vector<std::optional<Rect>>& out) {
  out.assign(nodes.size(), std::nullopt);
  // What each shown object clips its children to: its own clip, narrowed by its mask.
  thread_local std::vector<std::optional<Rect>> inner;
  inner.assign(nodes.size(), std::nullopt);
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (const int p = parents[i]; p >= 0) out[i] = inner[static_cast<size_t>(p)];
    std::optional<Rect> mine = out[i];
    // A missing or disabled mask passes the inherited clip on unchanged.
    if (const RectMask* m = masks[i]; m && m->enabled()) {
      const Rect b = boundsOf(nodes[i]);
      mine = mine ? overlap(*mine, b) : b;
    }
    inner[i] = mine;
  }
}

}  // namespace td
