// The base of the components that draw into the world through the main camera (sprites, lines,
// particles): their sorting keys and the view they draw with.
#pragma once

#include <cmath>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/draw_list.h"

namespace td {

class World;

/// The main camera's mapping from world units to screen pixels (origin top left), for one frame.
struct RenderView {
  Vec2 screen{1920, 1080};
  Vec2 camera;            // world position of the view's centre
  float cameraAngle = 0;  // degrees
  float pixelsPerUnit = 108;
  float cosA = 1, sinA = 0;

  Vec2 toPixels(Vec2 world) const {
    const Vec2 d = world - camera;
    const Vec2 r{d.x * cosA + d.y * sinA, -d.x * sinA + d.y * cosA};
    return {screen.x * 0.5f + r.x * pixelsPerUnit, screen.y * 0.5f - r.y * pixelsPerUnit};
  }
  /// Whether a circle around `center` (pixels) of `radius` pixels touches the screen.
  bool visible(Vec2 center, float radius) const {
    return center.x + radius >= 0 && center.y + radius >= 0 && center.x - radius <= screen.x &&
           center.y - radius <= screen.y;
  }

  // Half the screen in world units for an upright camera with a scale (see upright()), widened by
  // the room the quick test leaves for rounding: two pixels and a hundred-thousandth; negative when
  // not worked out.
  Vec2 worldHalf{-1, -1};
  static constexpr float kSpare = 1.00001f;
  /// Works out worldHalf once the other fields are set.
  void upright() {
    if (cosA == 1 && sinA == 0 && pixelsPerUnit > 0) {
      const float slack = 2 / pixelsPerUnit;
      worldHalf = {screen.x * 0.5f / pixelsPerUnit * kSpare + slack,
                   screen.y * 0.5f / pixelsPerUnit * kSpare + slack};
    } else {
      worldHalf = {-1, -1};
    }
  }
  /// Whether a circle around a world point of `reach` world units plus one pixel is certainly off the
  /// screen: never for a point that visible(toPixels(point), reach * pixelsPerUnit + 1) would keep.
  /// Compared in world units where it can be (an upright camera).
  bool surelyOffScreen(Vec2 world, float reach) const {
    if (worldHalf.x < 0) return !visible(toPixels(world), reach * pixelsPerUnit + 1);
    const float r = reach * kSpare;
    return std::abs(world.x - camera.x) > worldHalf.x + r || std::abs(world.y - camera.y) > worldHalf.y + r;
  }
};

/// Adds commands to the frame's list, reusing the memory of earlier frames.
class DrawListBuilder {
 public:
  explicit DrawListBuilder(DrawList& list) : list_(list) {}
  ~DrawListBuilder() { list_.commands.resize(used_); }
  DrawListBuilder(const DrawListBuilder&) = delete;
  DrawListBuilder& operator=(const DrawListBuilder&) = delete;
  /// A fresh command of this kind, with every other field at its default.
  DrawCommand& add(DrawCommand::Kind kind);
  /// A copy of a command made earlier.
  void append(const DrawCommand& c) {
    if (used_ == list_.commands.size()) {
      list_.commands.push_back(c);
    } else {
      DrawCommand& d = list_.commands[used_];
      static_cast<DrawCommandFields&>(d) = c;
      // Most commands have no text; the slot keeps the memory of one it had.
      if (!c.text.empty() || !d.text.empty()) d.text = c.text;
    }
    ++used_;
  }
  DrawList& list() { return list_; }
  /// The number of commands added so far; the newest is at count() - 1.
  size_t count() const { return used_; }
  DrawCommand& at(size_t i) { return list_.commands[i]; }

 private:
  DrawList& list_;
  size_t used_ = 0;
};

class Renderer : public Component {
 public:
  int sortingLayer = 0;  // drawn in rising layer, then rising order
  int sortingOrder = 0;

  /// Adds this renderer's commands for the frame.
  virtual void render(const RenderView& view, DrawListBuilder& out) = 0;

  void onEnabled() override;
  void onDisabled() override;
};

}  // namespace td
