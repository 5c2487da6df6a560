#include "platform/ui/ui_service.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/image_sizes.h"
#include "platform/render/render_service.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace td {

namespace {

enum class Pointer { Pressed, Released, Left };

// Every component of the object hears it, as with the physics messages.
void send(Object& o, Pointer kind) {
  std::vector<Handle<Component>> comps;
  for (auto& c : o.components()) comps.emplace_back(c.get());
  for (auto& h : comps) {
    Component* c = h.get();
    if (!c || !o.activeInHierarchy()) continue;
    switch (kind) {
      case Pointer::Pressed:
        c->onPointerPressed();
        break;
      case Pointer::Released:
        c->onPointerReleased();
        break;
      case Pointer::Left:
        c->onPointerLeft();
        break;
    }
  }
}

UiNode childNode(const UiNode& parent, const Object& o) {
  const RectLayout* rl = o.getComponent<RectLayout>();
  const Vec2 aMin = rl ? rl->anchorMin : Vec2{0, 0}, aMax = rl ? rl->anchorMax : Vec2{1, 1};
  const Vec2 pivot = rl ? rl->pivot : Vec2{0.5f, 0.5f}, delta = rl ? rl->sizeDelta : Vec2{0, 0};
  const Rect& pr = parent.local;
  const Vec2 ps = pr.size();
  const Vec2 amin{pr.min.x + aMin.x * ps.x, pr.min.y + aMin.y * ps.y};
  const Vec2 amax{pr.min.x + aMax.x * ps.x, pr.min.y + aMax.y * ps.y};
  const Vec2 size = amax - amin + delta;
  const Vec2 ref{amin.x + (amax.x - amin.x) * pivot.x, amin.y + (amax.y - amin.y) * pivot.y};
  const Transform& t = o.transform();
  const Vec2 at = ref + t.localPosition().xy();
  const float angle = t.localRotation().angleZ();
  const Vec3 sc = t.localScale();
  const float c = std::cos(angle * kDeg2Rad), s = std::sin(angle * kDeg2Rad);
  const Affine2 local{c * sc.x, s * sc.x, -s * sc.y, c * sc.y, at.x, at.y};
  UiNode n;
  n.object = const_cast<Object*>(&o);
  n.toCanvas = parent.toCanvas * local;
  n.local = {{-pivot.x * size.x, -pivot.y * size.y}, {(1 - pivot.x) * size.x, (1 - pivot.y) * size.y}};
  n.scale = {parent.scale.x * std::abs(sc.x), parent.scale.y * std::abs(sc.y)};
  n.angle = parent.angle + angle;
  return n;
}

UiNode rootNode(const Canvas& c) {
  UiNode n;
  n.object = &c.object();
  n.local = {{0, 0}, c.size()};
  return n;
}

Color times(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

Affine2 Affine2::inverse() const {
  const float det = a * d - b * c;
  if (std::abs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
  const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

UiService::UiService(World& world) : world_(world) {
  // Input first, so that its state is this frame's when routing runs.
  world.service<Input>();
  world.service<RenderService>().addOverlay([this](DrawListBuilder& out) { paint(out); });
}

void UiService::add(Canvas* c) {
  for (const CanvasEntry& e : canvases_)
    if (e.canvas == c) return;
  canvases_.push_back({c, nextSeq_++});
}

void UiService::remove(Canvas* c) {
  std::erase_if(canvases_, [c](const CanvasEntry& e) { return e.canvas == c; });
}

std::vector<UiService::CanvasEntry> UiService::sortedCanvases() const {
  std::vector<CanvasEntry> out;
  for (const CanvasEntry& e : canvases_)
    // A canvas inside another one is drawn with it.
    if (Canvas::rootOf(e.canvas->object()) == e.canvas) out.push_back(e);
  std::sort(out.begin(), out.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
    if (a.canvas->sortingOrder != b.canvas->sortingOrder)
      return a.canvas->sortingOrder < b.canvas->sortingOrder;
    return a.seq < b.seq;
  });
  return out;
}

void UiService::layoutTree(Object& o, const UiNode& parent, std::vector<UiNode>& out) {
  if (!o.activeSelf()) return;
  // A slider shows its value before its fill is laid out.
  if (Slider* s = o.getComponent<Slider>(); s && s->isActiveAndEnabled()) s->updateFill();
  const UiNode n = childNode(parent, o);
  out.push_back(n);
  for (auto& ch : o.children()) layoutTree(*ch, n, out);
}

void UiService::layout(Canvas& c, std::vector<UiNode>& out) {
  out.clear();
  const UiNode root = rootNode(c);
  if (Slider* s = c.object().getComponent<Slider>(); s && s->isActiveAndEnabled()) s->updateFill();
  out.push_back(root);
  for (auto& ch : c.object().children()) layoutTree(*ch, root, out);
}

bool UiService::layoutOf(const Object& o, UiNode& out, float& scaleFactor) {
  Canvas* c = Canvas::rootOf(o);
  if (!c || !c->isActiveAndEnabled() || !o.activeInHierarchy()) return false;
  std::vector<const Object*> chain;
  for (const Object* p = &o; p != &c->object(); p = p->parent()) chain.push_back(p);
  UiNode n = rootNode(*c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) n = childNode(n, **it);
  out = n;
  scaleFactor = c->scaleFactor();
  return true;
}

UiService::Hit UiService::hitTest(Vec2 screen) {
  auto canvases = sortedCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas& c = *it->canvas;
    const float s = c.scaleFactor();
    const Vec2 p = screen / s;
    layout(c, nodes_);
    for (auto n = nodes_.rbegin(); n != nodes_.rend(); ++n) {
      const Image* img = n->object->getComponent<Image>();
      const Text* txt = n->object->getComponent<Text>();
      const bool target =
          (img && img->enabled() && img->raycastTarget) || (txt && txt->enabled() && txt->raycastTarget);
      if (!target || !n->local.contains(n->toCanvas.inverse().apply(p))) continue;
      Hit h;
      h.graphic = n->object;
      for (Object* o = n->object; o; o = o == &c.object() ? nullptr : o->parent())
        if (Button* b = o->getComponent<Button>(); b && b->enabled()) {
          h.button = b;
          break;
        }
      return h;
    }
  }
  return {};
}

Object* UiService::graphicAt(Vec2 screen) {
  return hitTest(screen).graphic;
}
Button* UiService::buttonAt(Vec2 screen) {
  return hitTest(screen).button;
}

Object* UiService::worldObjectAt(Vec2 screen) {
  PhysicsWorld* physics = world_.findService<PhysicsWorld>();
  Camera* cam = physics ? Camera::main(world_) : nullptr;
  if (!cam) return nullptr;
  const Vec3 w = cam->screenToWorldPoint({screen.x, screen.y, 0});
  Object* best = nullptr;
  float bestZ = 0;
  // Nearest the camera wins; among equals the newest collider.
  for (Collider2D* c : physics->overlapPoint(w.xy())) {
    Object& o = c->object();
    if (!o.activeInHierarchy()) continue;
    const float z = o.transform().position().z;
    if (!best || z <= bestZ) {
      best = &o;
      bestZ = z;
    }
  }
  return best;
}

void UiService::input() {
  Input& in = world_.service<Input>();
  const Vec2 p = in.pointerPosition();
  const bool down = in.pointerPressedThisFrame(), up = in.pointerReleasedThisFrame(), held = in.pointerHeld();
  const Hit h = hitTest(p);

  if (down) {
    if (h.graphic) {
      if (h.button && h.button->usable()) {
        pressed_.reset(h.button);
        overPressed_ = true;
        h.button->setHeld(true);
        send(h.button->object(), Pointer::Pressed);
      }
    } else if (Object* o = worldObjectAt(p)) {
      pressedWorld_.reset(o);
      send(*o, Pointer::Pressed);
    }
  } else if (held) {
    if (Button* b = pressed_.get()) {
      const bool over = b->usable() && h.button == b;
      b->setHeld(over);
      if (overPressed_ && !over) send(b->object(), Pointer::Left);
      overPressed_ = over;
    }
  }
  if (up) {
    Handle<Button> b = pressed_;
    pressed_.reset();
    overPressed_ = false;
    if (b) {
      b->setHeld(false);
      if (b->usable() && h.button == b.get()) {
        send(b->object(), Pointer::Released);
        if (b && b->usable()) b->click();
      }
    }
    Handle<Object> o = pressedWorld_;
    pressedWorld_.reset();
    if (o && worldObjectAt(p) == o.get()) send(*o, Pointer::Released);
  }

  // Leaving a world object: the pointer is over something else now (an interface graphic hides it).
  Object* under = h.graphic ? nullptr : worldObjectAt(p);
  Handle<Object> before = hoverWorld_;
  hoverWorld_.reset(under);
  if (Object* prev = before.get(); prev && prev != under) send(*prev, Pointer::Left);
}

void UiService::paint(DrawListBuilder& out) {
  const float screenH = world_.service<RenderService>().screenSize().y;
  for (const CanvasEntry& e : sortedCanvases()) {
    Canvas& c = *e.canvas;
    const float s = c.scaleFactor();
    layout(c, nodes_);
    std::vector<std::pair<const Image*, const Button*>> looks;
    for (const UiNode& n : nodes_)
      if (const Button* b = n.object->getComponent<Button>(); b && b->enabled())
        if (const Image* t = b->target()) looks.emplace_back(t, b);
    for (const UiNode& n : nodes_) {
      if (Image* img = n.object->getComponent<Image>(); img && img->enabled()) {
        const Button* b = nullptr;
        for (auto& [i, bt] : looks)
          if (i == img) b = bt;
        paintImage(n, *img, b, s, screenH, out);
      }
      if (Text* t = n.object->getComponent<Text>(); t && t->enabled()) paintText(n, *t, s, screenH, out);
    }
  }
}

void UiService::paintImage(const UiNode& n, Image& img, const Button* b, float s, float screenH,
                           DrawListBuilder& out) {
  Color col = img.color();
  const Sprite* sp = &img.sprite();
  if (b && b->transition != Button::Transition::None) {
    const Button::State st = b->state();
    if (b->transition == Button::Transition::ColorTint)
      col = times(col, st == Button::State::Pressed    ? b->pressedColor
                       : st == Button::State::Disabled ? b->disabledColor
                                                       : b->normalColor);
    else if (st == Button::State::Pressed && !b->pressedSprite.empty())
      sp = &b->pressedSprite;
    else if (st == Button::State::Disabled && !b->disabledSprite.empty())
      sp = &b->disabledSprite;
  }
  if (col.a <= 0) return;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  Vec2 shown;
  if (!sp->empty()) {
    try {
      sp->uv(world_, u0, v0, u1, v1);
      shown = sp->pixelSize(world_);
    } catch (const ImageError& e) {
      world_.log().write("Image on '" + img.object().path() + "': " + e.what());
      return;
    }
    if (img.imageType == Image::Type::Sliced && shown.x > 0 && shown.y > 0) {
      paintSliced(n, img, *sp, shown, col, u0, v0, u1, v1, s, screenH, out);
      return;
    }
  }
  Rect r = n.local;
  float radial = 1;
  if (img.imageType == Image::Type::Filled) {
    const float f = img.fillAmount();
    if (f <= 0) return;
    const Vec2 size = r.size();
    switch (img.fillMethod) {
      case Image::FillMethod::Horizontal:
        if (img.fillOrigin == Image::FillOrigin::Right) {
          r.min.x = r.max.x - f * size.x;
          u0 = u1 - f * (u1 - u0);
        } else {
          r.max.x = r.min.x + f * size.x;
          u1 = u0 + f * (u1 - u0);
        }
        break;
      case Image::FillMethod::Vertical:
        // v runs from the image's top.
        if (img.fillOrigin == Image::FillOrigin::Top) {
          r.min.y = r.max.y - f * size.y;
          v1 = v0 + f * (v1 - v0);
        } else {
          r.max.y = r.min.y + f * size.y;
          v0 = v1 - f * (v1 - v0);
        }
        break;
      case Image::FillMethod::Radial360:
        radial = f;
        break;
    }
  }
  const Vec2 px{r.size().x * n.scale.x * s, r.size().y * n.scale.y * s};
  if (px.x <= 0 || px.y <= 0) return;
  const Vec2 c = n.toCanvas.apply(r.center());
  DrawCommand& d = out.add(sp->empty() ? DrawCommand::Kind::Rect : DrawCommand::Kind::Sprite);
  if (!sp->empty()) d.image = sp->image;
  d.center = {c.x * s, screenH - c.y * s};
  d.size = px;
  d.angle = n.angle;
  d.color = col;
  d.u0 = u0, d.v0 = v0, d.u1 = u1, d.v1 = v1;
  d.radial = radial;
  d.radialClockwise = img.fillClockwise;
}

void UiService::paintSliced(const UiNode& n, const Image& img, const Sprite& sp, Vec2 shown, Color col,
                            float u0, float v0, float u1, float v1, float s, float screenH,
                            DrawListBuilder& out) {
  // Borders in sprite pixels; together they leave at least the sprite's middle pixel to stretch.
  auto fitPixels = [](float a, float b, float room) {
    const float limit = std::max(0.0f, room - 1);
    const float k = a + b > limit ? limit / (a + b) : 1.0f;
    return std::pair{a * k, b * k};
  };
  const auto [left, right] = fitPixels(img.border.left, img.border.right, shown.x);
  const auto [top, bottom] = fitPixels(img.border.top, img.border.bottom, shown.y);
  // In the object's units a sprite pixel is one unit at the default pixels per unit; a rectangle
  // narrower than its two borders shrinks both alike.
  const float unit = Sprite::kDefaultPixelsPerUnit / sp.pixelsPerUnit;
  const Rect& r = n.local;
  const Vec2 size = r.size();
  auto fitUnits = [unit](float a, float b, float room) {
    const float k = (a + b) * unit > room ? room / ((a + b) * unit) : 1.0f;
    return std::pair{a * unit * k, b * unit * k};
  };
  const auto [dl, dr] = fitUnits(left, right, size.x);
  const auto [dt, db] = fitUnits(top, bottom, size.y);
  // Edges left to right and top to bottom: local x and y (y up), and texture u and v (v down).
  const float xs[4] = {r.min.x, r.min.x + dl, r.max.x - dr, r.max.x};
  const float ys[4] = {r.max.y, r.max.y - dt, r.min.y + db, r.min.y};
  const float du = (u1 - u0) / shown.x, dv = (v1 - v0) / shown.y;
  const float us[4] = {u0, u0 + left * du, u1 - right * du, u1};
  const float vs[4] = {v0, v0 + top * dv, v1 - bottom * dv, v1};
  // The whole image at the size its corners show at, so all nine pieces share one rasterised image.
  const Vec2 whole{shown.x * unit / (u1 - u0) * n.scale.x * s, shown.y * unit / (v1 - v0) * n.scale.y * s};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      const float w = xs[column + 1] - xs[column], h = ys[row] - ys[row + 1];
      if (!(w > 0) || !(h > 0) || !(us[column + 1] > us[column]) || !(vs[row + 1] > vs[row])) continue;
      const Vec2 c = n.toCanvas.apply({(xs[column] + xs[column + 1]) * 0.5f, (ys[row] + ys[row + 1]) * 0.5f});
      DrawCommand& d = out.add(DrawCommand::Kind::Sprite);
      d.image = sp.image;
      d.center = {c.x * s, screenH - c.y * s};
      d.size = {w * n.scale.x * s, h * n.scale.y * s};
      d.angle = n.angle;
      d.color = col;
      d.u0 = us[column], d.u1 = us[column + 1], d.v0 = vs[row], d.v1 = vs[row + 1];
      d.imagePixels = whole;
    }
}

void UiService::paintText(const UiNode& n, Text& t, float s, float screenH, DrawListBuilder& out) {
  const Color base = t.color();
  const std::vector<RichRun>& runs = t.runs();
  const float fontPx = t.fontSize * s * n.scale.y;
  if (runs.empty() || base.a <= 0 || !(fontPx > 0)) return;
  TextMetrics& metrics = world_.service<RenderService>().textMetrics();

  // The label's box on screen, upright.
  float left = 0, right = 0, top = 0, bottom = 0;
  {
    const Vec2 k[4] = {n.toCanvas.apply(n.local.min), n.toCanvas.apply({n.local.max.x, n.local.min.y}),
                       n.toCanvas.apply(n.local.max), n.toCanvas.apply({n.local.min.x, n.local.max.y})};
    left = right = k[0].x * s;
    top = bottom = screenH - k[0].y * s;
    for (const Vec2& q : k) {
      left = std::min(left, q.x * s), right = std::max(right, q.x * s);
      top = std::min(top, screenH - q.y * s), bottom = std::max(bottom, screenH - q.y * s);
    }
  }

  struct Piece {
    const RichRun* run;
    float width;
  };
  std::vector<std::vector<Piece>> lines(1);
  for (const RichRun& r : runs) {
    if (r.kind == RichRun::Kind::LineBreak) {
      lines.emplace_back();
      continue;
    }
    float w = 0;
    if (r.kind == RichRun::Kind::Text) {
      w = metrics.width(r.text, fontPx);
    } else {
      float aspect = 1;
      try {
        const Vec2 px = t.sprites[static_cast<size_t>(r.sprite)].pixelSize(world_);
        aspect = px.x / px.y;
      } catch (const ImageError&) {
        aspect = 1;
      }
      w = fontPx * aspect;
    }
    lines.back().push_back({&r, w});
  }

  const float lineH = fontPx * Text::kLineAdvance;
  const float total = lineH * static_cast<float>(lines.size());
  float y = t.verticalAlign == Text::VerticalAlign::Top      ? top
            : t.verticalAlign == Text::VerticalAlign::Bottom ? bottom - total
                                                             : (top + bottom - total) * 0.5f;
  for (const auto& line : lines) {
    float width = 0;
    for (const Piece& p : line) width += p.width;
    float x = t.align == Text::Align::Left    ? left
              : t.align == Text::Align::Right ? right - width
                                              : (left + right - width) * 0.5f;
    for (const Piece& p : line) {
      const RichRun& r = *p.run;
      if (r.kind == RichRun::Kind::Text) {
        DrawCommand& d = out.add(DrawCommand::Kind::Text);
        d.text = r.text;
        d.a = {x, y + (lineH - fontPx) * 0.5f};
        d.size1 = fontPx;
        d.color = r.colored ? Color{r.color.r, r.color.g, r.color.b, r.color.a * base.a} : base;
      } else {
        const Sprite& sp = t.sprites[static_cast<size_t>(r.sprite)];
        DrawCommand& d = out.add(DrawCommand::Kind::Sprite);
        d.image = sp.image;
        try {
          sp.uv(world_, d.u0, d.v0, d.u1, d.v1);
        } catch (const ImageError&) {
        }
        d.center = {x + p.width * 0.5f, y + lineH * 0.5f};
        d.size = {p.width, fontPx};
        d.color = {1, 1, 1, base.a};
      }
      x += p.width;
    }
    y += lineH;
  }
}

}  // namespace td
