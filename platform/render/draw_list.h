// What a frame draws, in screen pixels, in drawing order: the boundary between the engine's render
// state and a backend. The headless backend keeps it for tests; the SDL backend draws it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

namespace td {

struct DrawCommand {
  enum class Kind {
    Clear,   // fill the whole view with `color`
    Sprite,  // an image: `image` (content path) stretched over the quad
    Rect,    // a filled rectangle in `color`
    Line,    // a thick line from `a` to `b`, colour from `color` to `color2`
    Text,    // a run of `text` at `a` (top left of the run), `size` pixels high
  };
  Kind kind = Kind::Sprite;
  std::string image;      // Sprite: content-relative path, e.g. "sprites/coin.svg"
  std::string text;       // Text
  Vec2 center;            // Sprite, Rect: centre of the quad (screen pixels, origin top left)
  Vec2 size;              // Sprite, Rect: width and height in pixels
  float angle = 0;        // Sprite, Rect: degrees, counter-clockwise on screen
  bool flipX = false, flipY = false;
  Vec2 a, b;              // Line end points; Text origin in `a`
  float width = 1;        // Line thickness in pixels
  float size1 = 0;        // Text: font size in pixels
  Color color = Color::white();
  Color color2 = Color::white();
  // Sprite: the part of the image to draw, in 0..1 of its width and height (fill and tiling).
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  int layer = 0;          // sorting key the list is already ordered by; kept for debugging
};

struct DrawList {
  Vec2 screen{1920, 1080};
  std::vector<DrawCommand> commands;
  void clear() { commands.clear(); }
};

/// Measures text for layout. The SDL backend measures with the real font; without one, a fixed
/// advance per character keeps headless layout stable.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  /// Width in pixels of `text` (UTF-8) at `sizePx` pixels high.
  virtual float width(const std::string& text, float sizePx) const;
};

}  // namespace td
