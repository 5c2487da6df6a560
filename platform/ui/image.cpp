#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

namespace td {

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
      .field("raycastTarget", &Image::raycastTarget);
}
TD_DEFINE_COMPONENT(Image)

void FieldTraits<ImageBorder>::read(const nlohmann::json& j, ImageBorder& out, LoadContext& ctx) {
  const std::string expects =
      "expects a border of sprite pixels, [left, top, right, bottom] or one number, none negative, got ";
  auto side = [&](const nlohmann::json& v) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
      ctx.fail(expects + describeJson(j));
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
  fillAmount_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

}  // namespace td
