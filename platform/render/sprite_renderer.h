// SpriteRenderer: draws a sprite at its object's pose, tinted, optionally mirrored, in its sorting
// layer and order. Simple mode draws the sprite at its own size (times the object's scale); tiled mode
// repeats it over `size` world units. Shown while the component is enabled.
//
// Content: {"type": "SpriteRenderer", "sprite": "sprites/coin.svg", "color": [1,1,1,1], "flipX": false,
//           "flipY": false, "sortingLayer": 0, "sortingOrder": 0, "drawMode": "simple" | "tiled",
//           "size": [w, h]}
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/core/reflection.h"
#include "platform/render/animatable.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"

namespace td {

class SpriteRenderer final : public Renderer, public ColorTarget {
  TD_COMPONENT(SpriteRenderer)
 public:
  enum class DrawMode { Simple, Tiled };

  const Sprite& sprite() const { return sprite_; }
  void setSprite(Sprite s) {
    sprite_ = std::move(s);
    reach_.units = -1;
  }
  Color color() const override { return color_; }
  void setColor(Color c) override { color_ = c; }
  bool flipX = false, flipY = false;
  DrawMode drawMode = DrawMode::Simple;

  /// The drawn size in world units before the object's scale: the sprite's own size in simple mode,
  /// the set size in tiled mode (the sprite's size until one is set).
  Vec2 size() const;
  /// Sets the tiled size (negative sides count as zero).
  void setSize(Vec2 s);

  void render(const RenderView& view, DrawListBuilder& out) override;

 private:
  // The part past the quick off-screen test, out of line: most sprites of a level never get there,
  // and leave without paying for what it needs.
  [[gnu::noinline]] void draw(const RenderView& view, const Transform::WorldPose& pose, DrawListBuilder& out);
  // What the world rotation and scale give the quad, kept while they stay the same bit for bit (most
  // sprites never turn): its axes, their lengths, its turn on screen before the camera's, and whether
  // it is mirrored.
  struct Axes {
    uint64_t key[3] = {};  // the bits of rotation x and y, z and w, scale x and y
    bool valid = false;
    Vec2 ax, ay;
    float lx = 0, ly = 0;
    float degrees = 0;
    bool mirrored = false;

    static void keyOf(const Quat& rot, Vec3 scale, uint64_t (&out)[3]) {
      const float bits[6] = {rot.x, rot.y, rot.z, rot.w, scale.x, scale.y};
      std::memcpy(out, bits, sizeof bits);
    }
    bool holds(const Quat& rot, Vec3 scale) const {
      uint64_t k[3];
      keyOf(rot, scale, k);
      return valid && k[0] == key[0] && k[1] == key[1] && k[2] == key[2];
    }
  };
  /// The axes for this rotation and scale, worked out again only when they changed.
  const Axes& axes(const Quat& rot, Vec3 scale) {
    return axes_.holds(rot, scale) ? axes_ : newAxes(rot, scale);
  }
  const Axes& newAxes(const Quat& rot, Vec3 scale);

  // How far the quad reaches from the object's position in world units, at any turn, for the size,
  // pivot and scale it was last drawn with (content writes the fields only when loading; later changes
  // come through the setters, which forget it): most sprites of a level are off screen, and this lets
  // them go before the rest of the work.
  struct Reach {
    float units = -1;  // negative: not known yet
    float scaleX = 0, scaleY = 0;
    DrawMode mode = DrawMode::Simple;
    bool holds(Vec3 scale, DrawMode m) const {
      return units >= 0 && scaleX == scale.x && scaleY == scale.y && mode == m;
    }
  };
  Reach reach_;

  Sprite sprite_;
  Axes axes_;
  Color color_ = Color::white();
  Vec2 size_;
  bool sizeSet_ = false;
  bool reported_ = false;  // an unreadable sprite is logged once
};

}  // namespace td
