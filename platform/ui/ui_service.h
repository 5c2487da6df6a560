// The interface of one world: lays out every active canvas each frame, draws the canvases over the
// world (an overlay of the render service, by rising sorting order), and routes the primary pointer.
//
// Drawing: each canvas is laid out (ui_layout.h), then every graphic (graphic.h) of each object paints
// itself, objects in layout order. A button's look reaches the graphic that is its target.
//
// Pointer routing, in the input phase: a press goes to the topmost interface graphic under the pointer
// (highest canvas sorting order first, then the last drawn). A graphic takes the press from everything
// below it; the nearest Button at or above the graphic's object handles it. Presses that no interface
// graphic takes go to the world: the object of the collider under the pointer (nearest the camera)
// gets onPointerPressed, onPointerReleased when the pointer comes up over it again, and onPointerLeft
// when the pointer moves off it. These messages reach every component of the object. A press that
// began on an interface graphic (a button or not) stays the interface's while it is held, so that game
// code reading the pointer can leave it alone; one that began elsewhere never becomes it.
//
// The first enabled canvas starts the service; a world without canvases whose objects take presses
// starts it with world.service<td::UiService>().
#pragma once

#include <cstdint>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/system.h"
#include "platform/render/renderer.h"
#include "platform/ui/paint_key.h"
#include "platform/ui/ui_layout.h"

namespace td {

class Button;
class Canvas;
class Graphic;
class RectMask;
class Slider;
class World;

class UiService final : public System {
 public:
  static constexpr ServicePlace kPlace = ServicePlace::Interface;
  explicit UiService(World& world);

  void input() override;

  /// The object of the topmost interface graphic under a screen point (pixels, origin bottom left).
  Object* graphicAt(Vec2 screen);
  /// The button that a press at this point would go to, usable or not; null when none.
  Button* buttonAt(Vec2 screen);
  /// The primary pointer is held and its press began on an interface graphic.
  bool pressOnInterface() const { return pressOnInterface_; }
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
  void sortCanvases(std::vector<CanvasEntry>& out) const;
  Hit hitTest(Vec2 screen);
  Object* worldObjectAt(Vec2 screen);

  // What painting needs of each shown object of a canvas, found among its components once and kept
  // while the object holds the very same components (same address, class and liveness, in order):
  // only the numbers they hold are read again each frame.
  struct PaintPart {
    const Component* component;
    const std::type_info* type;
    bool alive;
  };
  struct PaintNode {
    const Object* object = nullptr;  // compared only, never followed: it may be gone
    std::vector<PaintPart> parts;
    const RectLayout* layout = nullptr;
    Slider* slider = nullptr;
    const Button* button = nullptr;  // the first one
    const RectMask* mask = nullptr;  // the first one
    std::vector<Graphic*> graphics;  // in component order
    // Its layout as last worked out, and from what: kept while that and the parent's stay the same,
    // the parent being the same node and both laid out in the pass before.
    bool laidOut = false;
    uint64_t laidIn = 0;  // the pass that last laid it out or kept it
    int parent = -2;      // the node its layout was worked out under
    LayoutInputs inputs;
    UiNode laid;
    // What it painted last, and from what: drawn again while all of it is the same.
    bool painted = false;  // and every graphic gave its key
    UiNode node;
    std::optional<Rect> clip;
    PaintKey key;
    std::vector<DrawCommand> commands;
  };
  struct PaintCache {
    const Canvas* canvas = nullptr;
    std::vector<PaintNode> nodes;  // by layout order
    uint64_t pass = 0;             // counts the canvas's layouts
    float scale = 0, screenHeight = 0;
    uint64_t metrics = 0;
  };
  void paint(DrawListBuilder& out);
  PaintCache& paintCacheOf(const Canvas& c);
  void layoutForPaint(Canvas& c, Vec2 size, PaintCache& cache);
  void layoutForPaint(Object& o, int parent, bool parentSame, PaintCache& cache);
  PaintNode& paintNodeAt(size_t i, Object& o, PaintCache& cache);

  World& world_;
  std::vector<CanvasEntry> canvases_;
  uint64_t nextSeq_ = 0;
  std::vector<UiNode> nodes_;
  std::vector<std::optional<Rect>> clips_;  // what the masks above each node leave of it
  // Kept between frames so that painting allocates nothing once warm.
  std::vector<CanvasEntry> paintCanvases_;
  std::vector<std::pair<const Graphic*, const Button*>> looks_;
  std::vector<const RectMask*> masks_;  // each node's first mask, or null
  std::vector<int> parents_;            // each painted node's parent in nodes_, -1 for the canvas
  std::vector<PaintCache> paintCaches_;
  PaintKey key_;  // the node's being painted
  Handle<Button> pressed_;
  bool overPressed_ = false;
  bool pressOnInterface_ = false;
  Handle<Object> pressedWorld_;
  Handle<Object> hoverWorld_;
};

}  // namespace td
