// Draws a td::DrawList with an SDL renderer: the game's reference screen letterboxed into the output,
// sprites and rectangles as (rotated) quads, lines as quads with a colour gradient, text with the real
// font. Everything goes through SDL_RenderGeometry, so tints, gradients and rotation cost the same.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/sdl/image_cache.h"
#include "platform/backend/sdl/letterbox.h"
#include "platform/backend/sdl/text_cache.h"
#include "platform/render/draw_list.h"

namespace td {

/// One stretch of a quad along one axis that shows a single tile or part of one: quad parameters s0..s1
/// (0..1 across the quad) show coordinates i0..i1 of one tile (within 0..1; i0 > i1 where the axis runs
/// mirrored).
struct TileSpan {
  float s0, s1, i0, i1;
};

/// Image coordinates `a` at the quad's start and `b` at its end (a > b: mirrored; beyond 0..1 the image
/// repeats) cut into one span per tile crossed. Tiles lying wholly outside the quad parameters
/// [shownFrom, shownTo] are left out (all when from > to), and at most `maxSpans` are made. Neighbouring
/// spans share their end parameter exactly, and tile coordinates never leave 0..1.
void tileSpans(float a, float b, float shownFrom, float shownTo, std::vector<TileSpan>& out,
               int maxSpans = 256);

class DrawListRenderer {
 public:
  using LogSink = std::function<void(std::string_view)>;

  /// Sprites come from `content`, which outlives the renderer.
  DrawListRenderer(SDL_Renderer* renderer, const ContentReader& content, std::shared_ptr<FontSet> fonts,
                   LogSink log);

  /// Draws `list` into the whole output: black bars, the letterboxed view clipped to itself.
  void draw(const DrawList& list);
  /// Draws `list` over what is there, through the same letterbox (no clearing).
  void drawOver(const DrawList& list);
  /// The letterbox of the last draw (input maps window pixels back through it).
  const Letterbox& letterbox() const { return box_; }
  /// A measure with the font that draws, for layout; it may outlive the renderer.
  std::unique_ptr<TextMetrics> makeTextMetrics() const { return std::make_unique<FontTextMetrics>(fonts_); }
  FontSet& fonts() { return *fonts_; }
  ImageCache& images() { return images_; }
  TextCache& texts() { return texts_; }

  // Single primitives in output pixels, also used by the debug overlay.
  void fillQuad(const SDL_FPoint (&corners)[4], SDL_Color color);
  void line(Vec2 a, Vec2 b, float width, SDL_Color ca, SDL_Color cb);
  void text(const std::string& s, Vec2 topLeft, float pixels, SDL_Color color);

 private:
  SDL_Rect viewRect() const;
  void commands(const DrawList& list);
  void sprite(const DrawCommand& c);
  void rect(const DrawCommand& c);
  void quadCorners(Vec2 center, Vec2 size, float angleDeg, SDL_FPoint (&out)[4]) const;
  /// The part of a quad (corners TL, TR, BR, BL) that can show in the view, as ranges of its 0..1
  /// parameters across (s) and down (t); false when none of it can.
  bool shownPart(const SDL_FPoint (&q)[4], float& s0, float& s1, float& t0, float& t1) const;
  /// SDL_RenderGeometry; the first failure is logged, as it leaves out everything the call would draw.
  void geometry(SDL_Texture* tex, const SDL_Vertex* v, int count, const int* idx, int indexCount);
  void setScaleMode(SDL_Texture* tex, SDL_ScaleMode mode);
  /// Fills the view with the colour of a clearing that waits, if one does.
  void clearNow();
  /// The same, leaving out `hidden` (output pixels), which an opaque image is about to cover.
  void clearAround(const SDL_Rect& hidden);
  /// Copies `src` to `dst` of at most a pixel more or less each way without stretching; the opaque
  /// patches of a large image unblended where `solid` (no alpha to apply), its empty ones not at all.
  void copyNearlyExact(const ImageCache::Image& img, const SDL_Rect& src, const SDL_Rect& dst, bool solid);
  /// Triangles over the part of the quad that a radial fill shows; uv maps the quad's 0..1 corners.
  void radialFan(const SDL_FPoint (&q)[4], float fraction, bool clockwise, SDL_Color color, SDL_Texture* tex,
                 float ua, float ub, float va, float vb);

  SDL_Renderer* renderer_;
  LogSink log_;
  bool geometryFailed_ = false;
  bool software_ = false;
  bool clearPending_ = false;
  SDL_Color clearColor_{};
  std::shared_ptr<FontSet> fonts_;
  ImageCache images_;
  TextCache texts_;
  Letterbox box_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<TileSpan> uSpans_, vSpans_;
  std::vector<Vec2> outline_;
};

/// 0..1 colour channels to bytes, clamped.
SDL_Color toSdlColor(Color c);

/// The outline of a radial fill in a unit square (y down): its centre first, then the boundary points
/// from 12 o'clock sweeping `fraction` of a turn. Empty when nothing shows.
void radialOutline(float fraction, bool clockwise, std::vector<Vec2>& out);

}  // namespace td
