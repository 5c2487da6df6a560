/*
 * Reads sprites from content and answers the size and texture questions that need the world's
 * ImageSizes service. A string sets the image alone, an object can also set scale, pivot and rect,
 * and null leaves an empty sprite. Once the settings are read, the image's size is stored in
 * imagePixels, which later calls use instead of asking the service again.
 */
#include "platform/render/sprite.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/render/image_sizes.h"

namespace td {

Vec2 Sprite::readSize(World& world) const {
  return world.service<ImageSizes>().size(image);
}

void Sprite::rectUv(World& world, float& u0, float& v0, float& u1, float& v1) const {
  // A sprite built in code may have no stored size, so the service is asked, and the answer is not
  // kept. For a 200 x 100 image, the rect [50, 0, 100, 50] gives u from 0.25 to 0.75 and v from 0
  // to 0.5.
  const Vec2 full = imagePixels.x > 0 ? imagePixels : world.service<ImageSizes>().size(image);
  u0 = rectX / full.x;
  v0 = rectY / full.y;
  u1 = (rectX + rectW) / full.x;
  v1 = (rectY + rectH) / full.y;
}

void FieldTraits<Sprite>::read(const nlohmann::json& j, Sprite& out, LoadContext& ctx) {
  // Starts from defaults so that settings left out of the content do not keep values from an
  // earlier read.
  out = Sprite{};
  if (j.is_null()) return;
  if (j.is_string()) {
    out.image = j.get<std::string>();
  } else if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      const nlohmann::json& v = *it;
      if (k == "image") {
        if (!v.is_string()) ctx.fail("expects \"image\" to be a content path, got " + describeJson(v));
        out.image = v.get<std::string>();
      } else if (k == "ppu") {
        // Zero is refused because worldSize() divides by this value.
        if (!isContentFloat(v) || !(v.get<double>() > 0))
          ctx.fail("expects \"ppu\" to be a positive number, got " + describeJson(v));
        out.pixelsPerUnit = v.get<float>();
      } else if (k == "pivot") {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
          ctx.fail("expects \"pivot\" as [x, y], got " + describeJson(v));
        out.pivot = {contentFloat(v[0], ctx), contentFloat(v[1], ctx)};
      } else if (k == "rect") {
        if (!v.is_array() || v.size() != 4)
          ctx.fail("expects \"rect\" as [x, y, width, height] in pixels, got " + describeJson(v));
        for (const auto& e : v)
          if (!e.is_number())
            ctx.fail("expects \"rect\" as [x, y, width, height] in pixels, got " + describeJson(v));
        out.hasRect = true;
        out.rectX = contentFloat(v[0], ctx);
        out.rectY = contentFloat(v[1], ctx);
        out.rectW = contentFloat(v[2], ctx);
        out.rectH = contentFloat(v[3], ctx);
        if (out.rectX < 0 || out.rectY < 0 || !(out.rectW > 0) || !(out.rectH > 0))
          ctx.fail("expects \"rect\" with a positive width and height inside the image, got " +
                   describeJson(v));
      } else {
        ctx.fail("has no sprite setting '" + k + "' (image, ppu, pivot, rect)");
      }
    }
    if (out.image.empty()) ctx.fail("expects a sprite with an \"image\"");
  } else {
    ctx.fail("expects a sprite: an image path or {\"image\": ...}, got " + describeJson(j));
  }
  if (out.image.empty()) ctx.fail("expects an image path, got an empty string");
  // Looking the size up here reports an unusable image while content loads, with the load
  // context's message, rather than at the first draw.
  try {
    out.imagePixels = ctx.world.service<ImageSizes>().size(out.image);
  } catch (const ImageError& e) {
    ctx.fail(std::string("names an image that cannot be used: ") + e.what());
  }
  // Checked last because it needs the image's size. Half a pixel of excess is accepted: on an
  // image 64 pixels wide, a rect ending at 64.4 passes and one ending at 65 fails.
  if (out.hasRect &&
      (out.rectX + out.rectW > out.imagePixels.x + 0.5f || out.rectY + out.rectH > out.imagePixels.y + 0.5f))
    ctx.fail("has a \"rect\" reaching past the image's " +
             std::to_string(static_cast<int>(out.imagePixels.x)) + " x " +
             std::to_string(static_cast<int>(out.imagePixels.y)) + " pixels");
}

}  // namespace td
