// Image: an interface picture filling its object's rectangle, tinted by its colour; without a sprite it
// is a plain rectangle of the colour. Filled images show only part of it: horizontally (from the left
// or the right), vertically (from the bottom or the top) or as a radial sweep from 12 o'clock, by the
// fill amount, which stays within 0..1. Images take pointer presses (so nothing below them gets the
// press) unless `raycastTarget` is off.
//
// Content: {"type": "Image", "sprite": "sprites/panel.svg", "color": [1,1,1,0.9], "imageType": "simple" |
//           "filled", "fillMethod": "horizontal" | "vertical" | "radial360", "fillOrigin": "left" |
//           "right" | "bottom" | "top", "fillClockwise": true, "fillAmount": 1, "raycastTarget": true}
// A fill origin that does not suit the method (radial fills start at the top) counts as the method's
// first one.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/animatable.h"
#include "platform/render/sprite.h"

namespace td {

class Image final : public Component, public ColorTarget, public FillTarget {
  TD_COMPONENT(Image)
 public:
  enum class Type { Simple, Filled };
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
  bool raycastTarget = true;

 private:
  Sprite sprite_;
  Color color_ = Color::white();
  float fillAmount_ = 1;
};

}  // namespace td
