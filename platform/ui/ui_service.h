// The interface of one world: lays out every active canvas each frame, draws the canvases over the
// world (an overlay of the render service, by rising sorting order), and routes the primary pointer.
//
// Pointer routing, in the input phase: a press goes to the topmost interface graphic under the pointer
// (highest canvas sorting order first, then the last drawn). A graphic takes the press from everything
// below it; the nearest Button at or above the graphic's object handles it. Presses that no interface
// graphic takes go to the world: the object of the collider under the pointer (nearest the camera)
// gets onPointerPressed, onPointerReleased when the pointer comes up over it again, and onPointerLeft
// when the pointer moves off it. These messages reach every component of the object.
//
// The first enabled canvas starts the service; a world without canvases whose objects take presses
// starts it with world.service<td::UiService>().
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/system.h"
#include "platform/render/renderer.h"
#include "platform/ui/rect_layout.h"

namespace td {

class Button;
class Canvas;
class Image;
struct Sprite;
class Text;
class World;

/// A 2D affine map: local (x, y) to (a x + c y + tx, b x + d y + ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  /// The inverse map; a collapsed map (zero scale) maps everything to the origin.
  Affine2 inverse() const;
};

/// One laid-out interface object: its rectangle in its own space and the map from there to canvas units.
struct UiNode {
  Object* object = nullptr;
  Affine2 toCanvas;
  Rect local;        // around the pivot
  Vec2 scale{1, 1};  // accumulated, for sizes
  float angle = 0;   // accumulated degrees about z
};

class UiService final : public System {
 public:
  static constexpr ServicePlace kPlace = ServicePlace::Interface;
  explicit UiService(World& world);

  void input() override;

  /// The object of the topmost interface graphic under a screen point (pixels, origin bottom left).
  Object* graphicAt(Vec2 screen);
  /// The button that a press at this point would go to, usable or not; null when none.
  Button* buttonAt(Vec2 screen);
  /// Lays out one object now; false when it is not under an active canvas.
  bool layoutOf(const Object& o, UiNode& out, float& scaleFactor);

  // Canvases register while enabled and active.
  void add(Canvas* c);
  void remove(Canvas* c);

 private:
  struct CanvasEntry {
    Canvas* canvas;
    uint64_t seq;
  };
  struct Hit {
    Object* graphic = nullptr;
    Button* button = nullptr;
  };
  std::vector<CanvasEntry> sortedCanvases() const;
  void layout(Canvas& c, std::vector<UiNode>& out);
  void layoutTree(Object& o, const UiNode& parent, std::vector<UiNode>& out);
  Hit hitTest(Vec2 screen);
  Object* worldObjectAt(Vec2 screen);
  void paint(DrawListBuilder& out);
  void paintImage(const UiNode& n, Image& img, const Button* b, float s, float screenH, DrawListBuilder& out);
  /// The nine pieces of a sliced image; `shown` is the sprite's part in pixels, u0..v1 its texture part.
  void paintSliced(const UiNode& n, const Image& img, const Sprite& sp, Vec2 shown, Color col, float u0,
                   float v0, float u1, float v1, float s, float screenH, DrawListBuilder& out);
  void paintText(const UiNode& n, Text& t, float s, float screenH, DrawListBuilder& out);

  World& world_;
  std::vector<CanvasEntry> canvases_;
  uint64_t nextSeq_ = 0;
  std::vector<UiNode> nodes_;
  Handle<Button> pressed_;
  bool overPressed_ = false;
  Handle<Object> pressedWorld_;
  Handle<Object> hoverWorld_;
};

}  // namespace td
