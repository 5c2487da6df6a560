// What a frame draws, in screen pixels, in drawing order: the boundary between the engine's render
// state and a backend. The headless backend keeps it for tests; the SDL backend draws it.
//
// Coordinates are pixels of the game's screen (`DrawList::screen`), origin at the top left, y down.
// Commands are drawn one after another, each over the ones before, with alpha blending.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/image_name.h"

namespace td {

/// Every field of a draw command but its text: plain values, so that a command is reset in one copy.
struct DrawCommandFields {
  enum class Kind {
    Clear,   // fill the whole view with `color` (opaque)
    Sprite,  // an image: `image` (content path) stretched over the quad, multiplied by `color`
    Rect,    // a filled rectangle in `color`
    Line,    // a thick line from `a` to `b`, colour from `color` to `color2`
    Text,    // a run of `text` at `a` (top left of the run), `size1` pixels high, in `color`
  };
  Kind kind = Kind::Sprite;
  ImageName image;  // Sprite: content-relative path, e.g. "sprites/coin.svg"
  Vec2 center;      // Sprite, Rect: centre of the quad (screen pixels, origin top left)
  Vec2 size;        // Sprite, Rect: width and height in pixels (never negative)
  float angle = 0;  // Sprite, Rect: degrees about `center`, counter-clockwise as seen on screen
  bool flipX = false, flipY = false;  // Sprite: mirror the image within the quad
  Vec2 a, b;                          // Line end points; Text origin in `a`
  float width = 1;                    // Line thickness in pixels
  float size1 = 0;  // Text: font size in pixels (the font's nominal height; lines advance 1.2 x this)
  Color color = Color::white();
  Color color2 = Color::white();
  // Sprite: the part of the image to draw, in units of its width and height, v from the top. 0..1 is the
  // whole image once; coordinates beyond that repeat it (tiled sprites: u1 = 3 shows it three times).
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  // Sprite: the size in pixels that the whole image (u, v 0..1) is drawn at when the quad stretches its
  // part, as the pieces of a sliced image do; backends rasterise at this size then. Zero: the quad's
  // size over its part of the image.
  Vec2 imagePixels;
  // Sprite, Rect: the fraction of a full turn that is drawn, swept from the top centre of the quad
  // (12 o'clock) clockwise, or counter-clockwise when `radialClockwise` is false. 1 draws the whole quad,
  // 0 nothing. Radial countdowns use it.
  float radial = 1;
  bool radialClockwise = true;
  int layer = 0;  // sorting key the list is already ordered by; kept for debugging
  // Only the part inside this rectangle (screen pixels, origin top left) is drawn, when `clipped`.
  bool clipped = false;
  Vec2 clipMin, clipMax;
};

struct DrawCommand : DrawCommandFields {
  std::string text;  // Text: UTF-8, one line, no markup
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
  static constexpr float kAdvance = 0.6f;  // fallback width of a character, in font sizes

  virtual ~TextMetrics() = default;
  /// Width in pixels of `text` (UTF-8) at `sizePx` pixels high.
  virtual float width(const std::string& text, float sizePx) const;
};

}  // namespace td
