// A sprite: an image in the content folder, the point it hangs from, how many of its pixels make one
// world unit, and optionally the part of the image it shows.
//
// Content: "sprites/coin.svg", or {"image": "sprites/coin.svg", "ppu": 100, "pivot": [0.5, 0.5],
// "rect": [x, y, w, h]} (rect in image pixels from the top left), or null for no sprite.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/render/image_name.h"

namespace td {

class World;

struct Sprite {
  static constexpr float kDefaultPixelsPerUnit = 100;

  ImageName image;         // content path; empty: no sprite
  Vec2 pivot{0.5f, 0.5f};  // 0..1 of the shown part, from its bottom left
  float pixelsPerUnit = kDefaultPixelsPerUnit;
  bool hasRect = false;                              // show only `rect` of the image
  float rectX = 0, rectY = 0, rectW = 0, rectH = 0;  // pixels, from the image's top left
  Vec2 imagePixels;  // the whole image's size once known (filled when read from content)

  Sprite() = default;
  Sprite(const std::string& path) : image(path) {}
  Sprite(const char* path) : image(path) {}

  bool empty() const { return image.empty(); }
  bool operator==(const Sprite& o) const {
    return image == o.image && pivot == o.pivot && pixelsPerUnit == o.pixelsPerUnit && hasRect == o.hasRect &&
           rectX == o.rectX && rectY == o.rectY && rectW == o.rectW && rectH == o.rectH;
  }

  /// The shown part's size in pixels; reads the image's size through the world when not yet known.
  /// Throws ImageError when the image cannot be read.
  Vec2 pixelSize(World& world) const {
    if (empty()) return {};
    if (hasRect) return {rectW, rectH};
    if (imagePixels.x > 0) return imagePixels;
    return readSize(world);
  }
  /// The shown part's size in world units.
  Vec2 worldSize(World& world) const { return pixelSize(world) / pixelsPerUnit; }
  /// The shown part as texture coordinates of the whole image (v from the top).
  void uv(World& world, float& u0, float& v0, float& u1, float& v1) const {
    u0 = v0 = 0;
    u1 = v1 = 1;
    if (hasRect && !empty()) rectUv(world, u0, v0, u1, v1);
  }

 private:
  // The slow parts, out of line: sprites drawn every frame mostly know their size already.
  Vec2 readSize(World& world) const;
  void rectUv(World& world, float& u0, float& v0, float& u1, float& v1) const;
};

template <>
struct FieldTraits<Sprite> {
  static void read(const nlohmann::json& j, Sprite& out, LoadContext& ctx);
};

}  // namespace td
