#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

namespace td {

void Image::reflect(Reflect<Image>& r) {
  r.field("sprite", &Image::sprite_)
      .field("color", &Image::color_)
      .enumField("imageType", &Image::imageType, {{"simple", Type::Simple}, {"filled", Type::Filled}})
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
      .property("fillAmount", &Image::setFillAmount)
      .field("raycastTarget", &Image::raycastTarget);
}
TD_DEFINE_COMPONENT(Image)

void Image::setFillAmount(float f) {
  fillAmount_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

}  // namespace td
