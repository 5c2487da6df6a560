/*
 * Paints an image into the frame's draw list as a plain rectangle, a whole or partly filled
 * sprite, or up to nine sliced pieces. paint() lets the button in the context change the colour
 * and sprite, asks the sprite for its texture range and pixel size, and hands sliced images to
 * paintSliced(). paintKey() gathers the same inputs, so that unchanged images can reuse their last
 * commands. The two share `unreadable_`: paint() sets it on failure, and paintKey() then refuses
 * reuse.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/render/image_sizes.h"
#include "platform/ui/button.h"

namespace td {

// fillAmount goes through its setter so that content values are clamped as well. raycastTarget
// belongs to Graphic, so its member pointer is converted to one of Image like the other fields.
void Image::reflect(Reflect<Image>& r) {
  r.field("sprite", &Image::sprite_)
      .field("color", &Image::color_)
      .enumField("imageType", &Image::imageType,
                 {{"simple", Type::Simple}, {"filled", Type::Filled}, {"sliced", Type::Sliced}})
      .enumField("fillMethod", &Image::fillMethod,
                 {{"horizontal", FillMethod::Horizontal},
                  {"vertical", FillMethod::Vertical},
                  {"radial360", FillMethod::Radial360}})
      .enumField("fillOrigin", &Image::fillOrigin,
                 {{"left", FillOrigin::Left},
                  {"right", FillOrigin::Right},
                  {"bottom", FillOrigin::Bottom},
                  {"top", FillOrigin::Top}})
      .field("fillClockwise", &Image::fillClockwise)
      .field("border", &Image::border)
      .property("fillAmount", &Image::setFillAmount)
      .field("raycastTarget", static_cast<bool Image::*>(&Graphic::raycastTarget));
}
TD_DEFINE_COMPONENT(Image)

void FieldTraits<ImageBorder>::read(const nlohmann::json& j, ImageBorder& out, LoadContext& ctx) {
  const std::string expects =
      "expects a border of sprite pixels, [left, top, right, bottom] or one number, none negative, got ";
  // Failures describe the whole border and not just the bad side, so the message shows what was
  // written.
  auto side = [&](const nlohmann::json& v) {
    if (!isContentFloat(v) || v.get<double>() < 0) ctx.fail(expects + describeJson(j));
    return v.get<float>();
  };
  if (j.is_number()) {
    out.left = out.top = out.right = out.bottom = side(j);
    return;
  }
  if (!j.is_array() || j.size() != 4) ctx.fail(expects + describeJson(j));
  out = {side(j[0]), side(j[1]), side(j[2]), side(j[3])};
}

void Image::setFillAmount(float f) {
  // NaN is handled first because clamp would pass it through. 1.4 becomes 1 and -0.2 becomes 0.
  fillAmount_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

}  // namespace td

namespace td {

namespace {

/// The nine pieces of a sliced image; `shown` is the sprite's part in pixels, u0..v1 its texture part.
void paintSliced(const UiNode& n, const Image& img, const Sprite& sp, Vec2 shown, Color col, float u0,
                 float v0, float u1, float v1, PaintContext& ctx) {
  // Borders in sprite pixels; together they leave at least the sprite's middle pixel to stretch.
  auto fitPixels = [](float a, float b, float room) {
    const float limit = std::max(0.0f, room - 1);
    // Borders of 6 and 6 in 10 pixels have a limit of 9, so k is 0.75 and each becomes 4.5,
    // leaving 1 pixel. Two zero borders never exceed the limit, so there is no division by zero.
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
    // Borders of 20 and 20 units in a width of 30 give k 0.75: 15 each, and a middle of no width,
    // which the loop below skips.
    const float k = (a + b) * unit > room ? room / ((a + b) * unit) : 1.0f;
    return std::pair{a * unit * k, b * unit * k};
  };
  const auto [dl, dr] = fitUnits(left, right, size.x);
  const auto [dt, db] = fitUnits(top, bottom, size.y);
  // Edges left to right and top to bottom: local x and y (y up), and texture u and v (v down).
  const float xs[4] = {r.min.x, r.min.x + dl, r.max.x - dr, r.max.x};
  const float ys[4] = {r.max.y, r.max.y - dt, r.min.y + db, r.min.y};
  const float du = (u1 - u0) / shown.x, dv = (v1 - v0) / shown.y;
  // These use the borders before fitUnits() shrinks them, so a narrow rectangle squeezes its
  // corners instead of cropping them.
  const float us[4] = {u0, u0 + left * du, u1 - right * du, u1};
  const float vs[4] = {v0, v0 + top * dv, v1 - bottom * dv, v1};
  // The whole image at the size its corners show at, so all nine pieces share one rasterised image.
  const float s = ctx.scale;
  // Dividing by the texture range goes from the shown part to the whole image: 32 pixels covering
  // half the width count as 64.
  const Vec2 whole{shown.x * unit / (u1 - u0) * n.scale.x * s, shown.y * unit / (v1 - v0) * n.scale.y * s};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      const float w = xs[column + 1] - xs[column], h = ys[row] - ys[row + 1];
      // A zero border leaves an empty row or column, which adds no command. The negated tests drop
      // NaN sizes too.
      if (!(w > 0) || !(h > 0) || !(us[column + 1] > us[column]) || !(vs[row + 1] > vs[row])) continue;
      // Each piece's centre goes through the node's transform and takes the node's angle, so the
      // pieces still meet when the image is rotated.
      const Vec2 c = n.toCanvas.apply({(xs[column] + xs[column + 1]) * 0.5f, (ys[row] + ys[row + 1]) * 0.5f});
      DrawCommand& d = ctx.out.add(DrawCommand::Kind::Sprite);
      d.image = sp.image;
      d.center = ctx.toScreen(c);
      d.size = {w * n.scale.x * s, h * n.scale.y * s};
      d.angle = n.angle;
      d.color = col;
      d.u0 = us[column], d.u1 = us[column + 1], d.v0 = vs[row], d.v1 = vs[row + 1];
      d.imagePixels = whole;
    }
}

}  // namespace

// Whatever paint() reads from this image must be added here as well, or a change to it would leave
// the old commands on screen.
bool Image::paintKey(const PaintContext& ctx, PaintKey& key) const {
  // An unreadable sprite is reported each time it is painted.
  if (unreadable_) return false;
  Color col = color_;
  const Sprite* sp = &sprite_;
  // The resulting look goes into the key, not the button's state, so the key follows what is
  // shown.
  if (ctx.look) ctx.look->applyTransition(col, sp);
  key.add(col);
  key.add(*sp);
  key.add(imageType);
  key.add(fillMethod);
  key.add(fillOrigin);
  key.add(fillClockwise);
  key.add(border.left);
  key.add(border.top);
  key.add(border.right);
  key.add(border.bottom);
  key.add(fillAmount_);
  return true;
}

void Image::paint(const UiNode& n, PaintContext& ctx) {
  // Reset ahead of the early returns, so an image that has since turned transparent or lost its
  // bad sprite can be reused again.
  unreadable_ = false;
  Color col = color_;
  const Sprite* sp = &sprite_;
  if (ctx.look) ctx.look->applyTransition(col, sp);
  // Leaves before the sprite is read, so a fully transparent image reports no unreadable sprite.
  if (col.a <= 0) return;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  Vec2 shown;
  if (!sp->empty()) {
    try {
      sp->uv(ctx.world, u0, v0, u1, v1);
      shown = sp->pixelSize(ctx.world);
    } catch (const ImageError& e) {
      ctx.world.log().write("Image on '" + object().path() + "': " + e.what());
      unreadable_ = true;
      return;
    }
    // paintSliced() divides by the shown size. Without a sprite, or with a zero size, a sliced
    // image is drawn as one piece below.
    if (imageType == Type::Sliced && shown.x > 0 && shown.y > 0) {
      paintSliced(n, *this, *sp, shown, col, u0, v0, u1, v1, ctx);
      return;
    }
  }
  Rect r = n.local;
  float radial = 1;
  if (imageType == Type::Filled) {
    const float f = fillAmount_;
    if (f <= 0) return;
    const Vec2 size = r.size();
    switch (fillMethod) {
      case FillMethod::Horizontal:
        // Any origin other than right fills from the left. Rectangle and texture are cut by the
        // same share, so the picture is revealed and not squeezed: 0.25 of a width of 200 keeps 50
        // units and u from 0 to 0.25.
        if (fillOrigin == FillOrigin::Right) {
          r.min.x = r.max.x - f * size.x;
          u0 = u1 - f * (u1 - u0);
        } else {
          r.max.x = r.min.x + f * size.x;
          u1 = u0 + f * (u1 - u0);
        }
        break;
      case FillMethod::Vertical:
        // v runs from the image's top.
        if (fillOrigin == FillOrigin::Top) {
          // Local y points up while v points down, so filling from the top raises the lower edge
          // and lowers v1.
          r.min.y = r.max.y - f * size.y;
          v1 = v0 + f * (v1 - v0);
        } else {
          // Any other origin fills from the bottom and keeps the image's lower part: at 0.25 with
          // the full texture, v runs from 0.75 to 1.
          r.max.y = r.min.y + f * size.y;
          v0 = v1 - f * (v1 - v0);
        }
        break;
      case FillMethod::Radial360:
        // The rectangle and texture stay whole; the share travels in the draw command.
        radial = f;
        break;
    }
  }
  const float s = ctx.scale;
  const Vec2 px{r.size().x * n.scale.x * s, r.size().y * n.scale.y * s};
  if (px.x <= 0 || px.y <= 0) return;
  DrawCommand& d = ctx.out.add(sp->empty() ? DrawCommand::Kind::Rect : DrawCommand::Kind::Sprite);
  if (!sp->empty()) d.image = sp->image;
  // This is the centre of the cut rectangle, so a partial fill stays against its starting edge.
  d.center = ctx.toScreen(n.toCanvas.apply(r.center()));
  d.size = px;
  d.angle = n.angle;
  d.color = col;
  d.u0 = u0, d.v0 = v0, d.u1 = u1, d.v1 = v1;
  d.radial = radial;
  d.radialClockwise = fillClockwise;
}

}  // namespace td
