/*
 * Keeps a number within its bounds and shows it on the fill object. The setters for the value, the
 * maximum and whole numbers all end in the same path: clamp, store, then update the fill. Content
 * writes the fields directly, so creation does the clamping and the first update for them.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/image.h"
#include "platform/ui/number_format.h"
#include "platform/ui/rect_layout.h"

namespace td {

void Slider::reflect(Reflect<Slider>& r) {
  // Read as given; the bounds are checked together once the slider is created.
  r.field("minValue", &Slider::min_)
      .field("maxValue", &Slider::max_)
      .field("value", &Slider::value_)
      .field("wholeNumbers", &Slider::whole_)
      .field("fill", &Slider::fill)
      .enumField("direction", &Slider::direction,
                 {{"leftToRight", Direction::LeftToRight},
                  {"rightToLeft", Direction::RightToLeft},
                  {"bottomToTop", Direction::BottomToTop},
                  {"topToBottom", Direction::TopToBottom}})
      .op("SetValue", &Slider::setValue);
}
TD_DEFINE_COMPONENT(Slider)

float Slider::clampValue(float v) const {
  // std::clamp would let NaN through, as comparisons with it fail.
  if (std::isnan(v)) v = min_;
  // The bounds may be swapped until onCreated has run, and std::clamp needs them in order.
  const float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (!whole_) return v;
  // Halves go to the even neighbour; bounds that are not whole themselves keep it inside.
  v = std::nearbyint(v);
  if (v < lo) v = std::ceil(lo);
  if (v > hi) v = std::floor(hi);
  // Between 0.2 and 0.8 there is no whole number: 0.3 rounds to 0, goes up to 1, back down to 0,
  // and ends as the minimum, 0.2.
  return v < lo ? lo : v;
}

float Slider::value() const {
  return clampValue(value_);
}

void Slider::setValue(float v) {
  value_ = clampValue(v);
  updateFill();
}

void Slider::setMaxValue(float v) {
  if (std::isnan(v)) return;
  max_ = v;
  if (min_ > max_) min_ = max_;
  setValue(value_);
}

void Slider::setWholeNumbers(bool w) {
  whole_ = w;
  // Rounding changes the stored value, so switching whole numbers off later does not bring the
  // fraction back.
  setValue(value_);
}

float Slider::normalizedValue() const {
  if (max_ <= min_) return 0;
  return (value() - min_) / (max_ - min_);
}

Image* Slider::fillImage() const {
  Object* f = fill.get();
  return f ? f->getComponent<Image>() : nullptr;
}

void Slider::updateFill() {
  Object* f = fill.get();
  if (!f) return;
  const float n = normalizedValue();
  // Any other image type is sized through its anchors below.
  if (Image* img = f->getComponent<Image>(); img && img->imageType == Image::Type::Filled) {
    img->setFillAmount(n);
    return;
  }
  if (RectLayout* r = f->getComponent<RectLayout>()) {
    // Only the anchors along the slider's axis change. At 0.25, right to left spans 0.75 to 1.
    switch (direction) {
      case Direction::LeftToRight:
        r->anchorMin.x = 0, r->anchorMax.x = n;
        break;
      case Direction::RightToLeft:
        r->anchorMin.x = 1 - n, r->anchorMax.x = 1;
        break;
      case Direction::BottomToTop:
        r->anchorMin.y = 0, r->anchorMax.y = n;
        break;
      case Direction::TopToBottom:
        r->anchorMin.y = 1 - n, r->anchorMax.y = 1;
        break;
    }
  }
}

void Slider::onCreated() {
  if (min_ > max_) {
    world().fail("Slider on '" + object().path() + "': minValue " + formatShortest(min_) +
                 " is above maxValue " + formatShortest(max_));
    max_ = min_;
  }
  value_ = clampValue(value_);
  updateFill();
}

}  // namespace td
