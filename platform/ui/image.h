// Image: an interface picture filling its object's rectangle, tinted by its colour; without a sprite it
// is a plain rectangle of the colour. Filled images show only part of it: horizontally (from the left
// or the right), vertically (from the bottom or the top) or as a radial sweep from 12 o'clock, by the
// fill amount, which stays within 0..1. Sliced images keep the sprite's border at its own size and
// stretch only what lies between: the corners stay as drawn, the edges stretch along themselves, the
// middle both ways (panels with rounded corners of any size). Images take pointer presses (so nothing
// below them gets the press) unless `raycastTarget` is off.
//
// Content: {"type": "Image", "sprite": "sprites/panel.svg", "color": [1,1,1,0.9], "imageType": "simple" |
//           "filled" | "sliced", "fillMethod": "horizontal" | "vertical" | "radial360", "fillOrigin":
//           "left" | "right" | "bottom" | "top", "fillClockwise": true, "fillAmount": 1,
//           "border": [left, top, right, bottom] or one number for all four, "raycastTarget": true}
// A fill origin that does not suit the method (radial fills start at the top) counts as the method's
// first one. The border is in pixels of the sprite (of its rect, when it has one); a sprite pixel is one
// canvas unit at 100 pixels per unit. Where the rectangle is smaller than two borders, both shrink
// alike to meet; borders that together cover the whole sprite shrink to leave its middle one pixel.
#pragma once

#include "platform/core/reflection.h"
#include "platform/render/animatable.h"
#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"

namespace td {

/// The border of a sliced image, in sprite pixels, none negative.
struct ImageBorder {
  float left = 0, top = 0, right = 0, bottom = 0;
};

template <>
struct FieldTraits<ImageBorder> {
  static void read(const nlohmann::json& j, ImageBorder& out, LoadContext& ctx);
};

class Image final : public Graphic, public ColorTarget, public FillTarget {
  TD_COMPONENT(Image)
 public:
  enum class Type { Simple, Filled, Sliced };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  enum class FillOrigin { Left, Right, Bottom, Top };

  const Sprite& sprite() const { return sprite_; }
  void setSprite(Sprite s) { sprite_ = std::move(s); }
  Color color() const override { return color_; }
  void setColor(Color c) override { color_ = c; }
  float fillAmount() const override { return fillAmount_; }
  /// Kept within 0..1 (NaN counts as 0).
  void setFillAmount(float f) override;

  Type imageType = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = FillOrigin::Left;
  bool fillClockwise = true;
  ImageBorder border;  // sliced images

  void paint(const UiNode& node, PaintContext& ctx) override;
  bool paintKey(const PaintContext& ctx, PaintKey& key) const override;

 private:
  bool unreadable_ = false;  // its last paint could not read the sprite (and said so)
  Sprite sprite_;
  Color color_ = Color::white();
  float fillAmount_ = 1;
};

}  // namespace td
