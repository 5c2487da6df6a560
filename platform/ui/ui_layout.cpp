/*
 * Turns a canvas and the shown objects below it into nodes, each worked out from its parent's node
 * and the object's own inputs. layoutCanvas walks the whole tree and fills a list, while layoutOf
 * climbs from one object to its canvas and lays out just that chain. Both end in the childNode
 * that takes LayoutInputs, which does the arithmetic.
 */
#include "platform/ui/ui_layout.h"

#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_service.h"

namespace td {

namespace {

void updateSlider(const Object& o) {
  if (Slider* s = o.getComponent<Slider>(); s && s->isActiveAndEnabled()) s->updateFill();
}

void layoutTree(Object& o, const UiNode& parent, std::vector<UiNode>& out) {
  if (!o.activeSelf()) return;
  // A slider shows its value before its fill is laid out.
  updateSlider(o);
  // A local copy, since the recursion grows the list and a reference into it could dangle.
  const UiNode n = childNode(parent, o);
  out.push_back(n);
  for (auto& ch : o.children()) layoutTree(*ch, n, out);
}

}  // namespace

Affine2 Affine2::inverse() const {
  // Inverts the 2x2 part, then carries the offset back through it: scales 2 and 4 with offset (10,
  // 20) become 0.5 and 0.25 with offset (-5, -5).
  const float det = a * d - b * c;
  if (std::abs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
  const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

UiNode rootNode(const Canvas& c) {
  return rootNode(c, c.size());
}

UiNode rootNode(const Canvas& c, Vec2 size) {
  UiNode n;
  n.object = &c.object();
  n.local = {{0, 0}, size};
  return n;
}

UiNode childNode(const UiNode& parent, const Object& o) {
  return childNode(parent, o, LayoutInputs::of(o, o.getComponent<RectLayout>()));
}

LayoutInputs LayoutInputs::of(const Object& o, const RectLayout* rl) {
  static_assert(sizeof(LayoutInputs) == 18 * sizeof(float), "no padding, for comparing by bits");
  const Transform& t = o.transform();
  return {rl ? rl->anchorMin : Vec2{0, 0},
          rl ? rl->anchorMax : Vec2{1, 1},
          rl ? rl->pivot : Vec2{0.5f, 0.5f},
          rl ? rl->sizeDelta : Vec2{0, 0},
          t.localPosition(),
          t.localRotation(),
          t.localScale()};
}

UiNode childNode(const UiNode& parent, const Object& o, const LayoutInputs& in) {
  const Vec2 aMin = in.anchorMin, aMax = in.anchorMax;
  const Vec2 pivot = in.pivot, delta = in.sizeDelta;
  const Rect& pr = parent.local;
  const Vec2 ps = pr.size();
  const Vec2 amin{pr.min.x + aMin.x * ps.x, pr.min.y + aMin.y * ps.y};
  const Vec2 amax{pr.min.x + aMax.x * ps.x, pr.min.y + aMax.y * ps.y};
  // Equal anchors make the delta the whole size; spread ones stretch with the parent. Under a
  // parent 200 wide, x anchors 0.5 and 1 with delta -20 give 100 - 20 = 80.
  const Vec2 size = amax - amin + delta;
  const Vec2 ref{amin.x + (amax.x - amin.x) * pivot.x, amin.y + (amax.y - amin.y) * pivot.y};
  const Vec2 at = ref + in.position.xy();
  // Most of an interface is upright: the same values the trigonometry gives for no turn (a turn of -0
  // degrees, as angleZ() reports it), without it.
  const Quat q = in.rotation;
  const bool upright = q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1;
  const float angle = upright ? -0.0f : q.angleZ();
  const Vec3 sc = in.scale;
  const float c = upright ? 1.0f : std::cos(angle * kDeg2Rad),
              s = upright ? -0.0f : std::sin(angle * kDeg2Rad);
  const Affine2 local{c * sc.x, s * sc.x, -s * sc.y, c * sc.y, at.x, at.y};
  UiNode n;
  n.object = const_cast<Object*>(&o);
  n.toCanvas = parent.toCanvas * local;
  // The pivot is the origin of the node's space, so rotation and scale act around it, and children
  // measure their anchors from this min.
  n.local = {{-pivot.x * size.x, -pivot.y * size.y}, {(1 - pivot.x) * size.x, (1 - pivot.y) * size.y}};
  // A mirroring scale flips toCanvas but must not make sizes negative.
  n.scale = {parent.scale.x * std::abs(sc.x), parent.scale.y * std::abs(sc.y)};
  n.angle = parent.angle + angle;
  return n;
}

void layoutCanvas(Canvas& c, std::vector<UiNode>& out) {
  out.clear();
  const UiNode root = rootNode(c);
  updateSlider(c.object());
  out.push_back(root);
  for (auto& ch : c.object().children()) layoutTree(*ch, root, out);
}

bool UiService::layoutOf(const Object& o, UiNode& out, float& scaleFactor) {
  Canvas* c = Canvas::rootOf(o);
  if (!c || !c->isActiveAndEnabled() || !o.activeInHierarchy()) return false;
  std::vector<const Object*> chain;
  // Gathered upwards, then applied in reverse, as each node needs its parent's first. For the
  // canvas's own object the chain is empty and the root node is the result.
  for (const Object* p = &o; p != &c->object(); p = p->parent()) chain.push_back(p);
  UiNode n = rootNode(*c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) n = childNode(n, **it);
  out = n;
  scaleFactor = c->scaleFactor();
  return true;
}

}  // namespace td
