#include "platform/backend/sdl/draw_list_renderer.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {
constexpr int kMaxTiles = 64;  // per axis; a wildly tiled sprite is content gone wrong

Uint8 channel(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<Uint8>(std::lround(v * 255.0f));
}

// Linear interpolation across a quad given by its corners TL, TR, BR, BL at (s, t) in 0..1.
SDL_FPoint at(const SDL_FPoint (&q)[4], float s, float t) {
  const float topX = q[0].x + (q[1].x - q[0].x) * s, topY = q[0].y + (q[1].y - q[0].y) * s;
  const float botX = q[3].x + (q[2].x - q[3].x) * s, botY = q[3].y + (q[2].y - q[3].y) * s;
  return {topX + (botX - topX) * t, topY + (botY - topY) * t};
}
}  // namespace

SDL_Color toSdlColor(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

DrawListRenderer::DrawListRenderer(SDL_Renderer* renderer, std::string contentDir, const std::string& fontFile,
                                   LogSink log)
    : renderer_(renderer),
      fonts_(std::make_shared<FontSet>(fontFile)),
      images_(renderer, std::move(contentDir), std::move(log)),
      texts_(renderer, *fonts_) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void radialOutline(float fraction, bool clockwise, std::vector<Vec2>& out) {
  out.clear();
  if (!(fraction > 0)) return;
  fraction = std::min(fraction, 1.0f);
  const float sweep = fraction * 360.0f;
  // Where a ray from the centre at `deg` (clockwise from up, mirrored for counter-clockwise) leaves the square.
  auto edge = [clockwise](float deg) {
    const float r = deg * kDeg2Rad;
    const float dx = (clockwise ? 1.0f : -1.0f) * std::sin(r), dy = -std::cos(r);
    const float k = 0.5f / std::max(std::abs(dx), std::abs(dy));
    return Vec2{0.5f + dx * k, 0.5f + dy * k};
  };
  out.push_back({0.5f, 0.5f});
  out.push_back(edge(0));
  for (float corner : {45.0f, 135.0f, 225.0f, 315.0f})
    if (corner < sweep) out.push_back(edge(corner));
  out.push_back(edge(sweep));
}

void DrawListRenderer::quadCorners(Vec2 center, Vec2 size, float angleDeg, SDL_FPoint (&out)[4]) const {
  const float hw = std::abs(size.x) * 0.5f * box_.scale, hh = std::abs(size.y) * 0.5f * box_.scale;
  const Vec2 c = box_.toOutput(center);
  // Counter-clockwise on a screen whose y grows downwards.
  const float rad = angleDeg * kDeg2Rad;
  const float cs = std::cos(rad), sn = std::sin(rad);
  const Vec2 local[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  for (int i = 0; i < 4; ++i)
    out[i] = {c.x + local[i].x * cs + local[i].y * sn, c.y - local[i].x * sn + local[i].y * cs};
}

void DrawListRenderer::fillQuad(const SDL_FPoint (&q)[4], SDL_Color color) {
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {q[i], color, {0, 0}};
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
}

void DrawListRenderer::line(Vec2 a, Vec2 b, float width, SDL_Color ca, SDL_Color cb) {
  const Vec2 d = b - a;
  const float len = d.length();
  if (len < 1e-4f || !(width > 0)) return;
  const Vec2 n = Vec2{-d.y, d.x} * (width * 0.5f / len);
  SDL_Vertex v[4] = {{{a.x + n.x, a.y + n.y}, ca, {0, 0}},
                     {{a.x - n.x, a.y - n.y}, ca, {0, 0}},
                     {{b.x - n.x, b.y - n.y}, cb, {0, 0}},
                     {{b.x + n.x, b.y + n.y}, cb, {0, 0}}};
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
}

void DrawListRenderer::text(const std::string& s, Vec2 topLeft, float pixels, SDL_Color color) {
  const TextCache::Run r = texts_.run(s, pixels);
  if (!r.texture || color.a == 0) return;
  SDL_SetTextureColorMod(r.texture, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(r.texture, color.a);
  const SDL_FRect dst{std::round(topLeft.x), std::round(topLeft.y), static_cast<float>(r.width),
                      static_cast<float>(r.height)};
  SDL_RenderCopyF(renderer_, r.texture, nullptr, &dst);
}

void DrawListRenderer::radialFan(const SDL_FPoint (&q)[4], float fraction, bool clockwise, SDL_Color color,
                                 SDL_Texture* tex, float ua, float ub, float va, float vb) {
  radialOutline(fraction, clockwise, outline_);
  if (outline_.size() < 3) return;
  vertices_.clear();
  indices_.clear();
  for (const Vec2& p : outline_)
    vertices_.push_back({at(q, p.x, p.y), color, {ua + (ub - ua) * p.x, va + (vb - va) * p.y}});
  for (int i = 1; i + 1 < static_cast<int>(outline_.size()); ++i)
    for (int k : {0, i, i + 1}) indices_.push_back(k);
  SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
}

void DrawListRenderer::rect(const DrawCommand& c) {
  SDL_FPoint q[4];
  quadCorners(c.center, c.size, c.angle, q);
  if (c.radial < 1)
    radialFan(q, c.radial, c.radialClockwise, toSdlColor(c.color), nullptr, 0, 1, 0, 1);
  else
    fillQuad(q, toSdlColor(c.color));
}

namespace {
// Coordinates beyond 0..1 repeat the image: the quad splits into one cell per whole tile crossed, each
// given by its range of quad parameters (0..1 across the quad).
void tileCells(float a, float b, std::vector<std::pair<float, float>>& out) {
  out.clear();
  const float lo = std::min(a, b), hi = std::max(a, b);
  if (lo >= 0 && hi <= 1) {
    out.emplace_back(0.0f, 1.0f);
    return;
  }
  for (float k = std::floor(lo); k < hi && out.size() < static_cast<size_t>(kMaxTiles); k += 1) {
    const float from = std::max(lo, k), to = std::min(hi, k + 1);
    if (to - from <= 1e-6f) continue;
    out.emplace_back((from - a) / (b - a), (to - a) / (b - a));
  }
}
// The image coordinates of a cell, moved into 0..1: both ends lie in one whole-number tile.
std::pair<float, float> inTile(float a, float b, float s0, float s1) {
  float x0 = a + (b - a) * s0, x1 = a + (b - a) * s1;
  const float base = std::floor(std::min(x0, x1) + 1e-6f);
  return {x0 - base, x1 - base};
}
}  // namespace

void DrawListRenderer::sprite(const DrawCommand& c) {
  const SDL_Color tint = toSdlColor(c.color);
  if (tint.a == 0 || c.size.x == 0 || c.size.y == 0) return;
  const float uSpan = std::abs(c.u1 - c.u0), vSpan = std::abs(c.v1 - c.v0);
  if (!(uSpan > 0) || !(vSpan > 0)) return;
  // One whole image in output pixels (one tile when tiled), so vector images rasterise at that size.
  const Vec2 full{std::abs(c.size.x) * box_.scale / uSpan, std::abs(c.size.y) * box_.scale / vSpan};
  const bool whole = c.u0 == 0 && c.v0 == 0 && c.u1 == 1 && c.v1 == 1;
  const bool upright = std::fmod(std::abs(c.angle), 360.0f) == 0;
  // Image coordinates along the quad; a flip mirrors the mapping.
  const float ua = c.flipX ? c.u1 : c.u0, ub = c.flipX ? c.u0 : c.u1;
  const float va = c.flipY ? c.v1 : c.v0, vb = c.flipY ? c.v0 : c.v1;

  if (software_ && c.radial >= 1 && (upright || whole)) {
    // The software renderer copies a texture of the drawn size pixel for pixel far faster than it scales
    // or fills triangles: snap to whole pixels and let the texture carry the mirroring (and the turn,
    // for sprites that hold still at an angle).
    const ImageCache::Image img = upright ? images_.image(c.image, full, c.flipX, c.flipY)
                                          : images_.turned(c.image, full, c.flipX, c.flipY,
                                                           static_cast<int>(std::lround(c.angle)));
    if (!img && upright) return;
    if (img && img.flipX == c.flipX && img.flipY == c.flipY) {
      SDL_SetTextureColorMod(img.texture, tint.r, tint.g, tint.b);
      SDL_SetTextureAlphaMod(img.texture, tint.a);
      SDL_SetTextureBlendMode(img.texture, img.opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      const Vec2 at = box_.toOutput(c.center);
      if (!upright) {
        const SDL_Rect dst{static_cast<int>(std::lround(at.x - static_cast<float>(img.width) * 0.5f)),
                           static_cast<int>(std::lround(at.y - static_cast<float>(img.height) * 0.5f)), img.width,
                           img.height};
        SDL_RenderCopy(renderer_, img.texture, nullptr, &dst);
        return;
      }
      // Whole-pixel edges shared by neighbouring tiles, so tiles meet without seams.
      const int w = std::max(1, static_cast<int>(std::lround(std::abs(c.size.x) * box_.scale)));
      const int h = std::max(1, static_cast<int>(std::lround(std::abs(c.size.y) * box_.scale)));
      const int x0 = static_cast<int>(std::lround(at.x - static_cast<float>(w) * 0.5f));
      const int y0 = static_cast<int>(std::lround(at.y - static_cast<float>(h) * 0.5f));
      tileCells(ua, ub, uCells_);
      tileCells(va, vb, vCells_);
      for (auto [t0, t1] : vCells_)
        for (auto [s0, s1] : uCells_) {
          const auto [iu0, iu1] = inTile(ua, ub, s0, s1);
          const auto [iv0, iv1] = inTile(va, vb, t0, t1);
          // The texture holds the image already mirrored.
          const float tu0 = c.flipX ? 1 - iu0 : iu0, tu1 = c.flipX ? 1 - iu1 : iu1;
          const float tv0 = c.flipY ? 1 - iv0 : iv0, tv1 = c.flipY ? 1 - iv1 : iv1;
          const int sx0 = static_cast<int>(std::lround(std::min(tu0, tu1) * static_cast<float>(img.width)));
          const int sx1 = static_cast<int>(std::lround(std::max(tu0, tu1) * static_cast<float>(img.width)));
          const int sy0 = static_cast<int>(std::lround(std::min(tv0, tv1) * static_cast<float>(img.height)));
          const int sy1 = static_cast<int>(std::lround(std::max(tv0, tv1) * static_cast<float>(img.height)));
          const int dx0 = x0 + static_cast<int>(std::lround(s0 * static_cast<float>(w)));
          const int dx1 = x0 + static_cast<int>(std::lround(s1 * static_cast<float>(w)));
          const int dy0 = y0 + static_cast<int>(std::lround(t0 * static_cast<float>(h)));
          const int dy1 = y0 + static_cast<int>(std::lround(t1 * static_cast<float>(h)));
          if (sx1 <= sx0 || sy1 <= sy0 || dx1 <= dx0 || dy1 <= dy0) continue;
          const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0}, dst{dx0, dy0, dx1 - dx0, dy1 - dy0};
          SDL_RenderCopy(renderer_, img.texture, &src, &dst);
        }
      return;
    }
  }
  const ImageCache::Image img = images_.image(c.image, full);
  if (!img) return;
  SDL_Texture* tex = img.texture;
  // Vertex colours tint here; a tint left on the texture by a copy would apply twice.
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);

  SDL_FPoint q[4];
  quadCorners(c.center, c.size, c.angle, q);
  if (c.radial < 1) {
    // Radial fills are for whole images (countdown rings), so no tiling here.
    radialFan(q, c.radial, c.radialClockwise, tint, tex, ua, ub, va, vb);
    return;
  }
  tileCells(ua, ub, uCells_);
  tileCells(va, vb, vCells_);
  vertices_.clear();
  indices_.clear();
  for (auto [t0, t1] : vCells_) {
    for (auto [s0, s1] : uCells_) {
      const auto [u0, u1] = inTile(ua, ub, s0, s1);
      const auto [v0, v1] = inTile(va, vb, t0, t1);
      const int base = static_cast<int>(vertices_.size());
      vertices_.push_back({at(q, s0, t0), tint, {u0, v0}});
      vertices_.push_back({at(q, s1, t0), tint, {u1, v0}});
      vertices_.push_back({at(q, s1, t1), tint, {u1, v1}});
      vertices_.push_back({at(q, s0, t1), tint, {u0, v1}});
      for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    }
  }
  SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
}

SDL_Rect DrawListRenderer::viewRect() const {
  return {static_cast<int>(box_.offset.x), static_cast<int>(box_.offset.y), static_cast<int>(std::lround(box_.size.x)),
          static_cast<int>(std::lround(box_.size.y))};
}

void DrawListRenderer::commands(const DrawList& list) {
  const SDL_Rect view = viewRect();
  for (const DrawCommand& c : list.commands) {
    switch (c.kind) {
      case DrawCommand::Kind::Clear: {
        const SDL_Color k = toSdlColor(c.color);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, k.r, k.g, k.b, 255);
        SDL_RenderFillRect(renderer_, &view);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        break;
      }
      case DrawCommand::Kind::Sprite: sprite(c); break;
      case DrawCommand::Kind::Rect: rect(c); break;
      case DrawCommand::Kind::Line:
        line(box_.toOutput(c.a), box_.toOutput(c.b), c.width * box_.scale, toSdlColor(c.color), toSdlColor(c.color2));
        break;
      case DrawCommand::Kind::Text: text(c.text, box_.toOutput(c.a), c.size1 * box_.scale, toSdlColor(c.color)); break;
    }
  }
}

void DrawListRenderer::drawOver(const DrawList& list) {
  const SDL_Rect view = viewRect();
  SDL_RenderSetClipRect(renderer_, &view);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  commands(list);
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void DrawListRenderer::draw(const DrawList& list) {
  images_.beginFrame();
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  box_ = Letterbox::fit({static_cast<float>(ow), static_cast<float>(oh)}, list.screen);

  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect view = viewRect();
  SDL_RenderSetClipRect(renderer_, &view);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  commands(list);
  SDL_RenderSetClipRect(renderer_, nullptr);
  images_.endFrame();
  texts_.endFrame();
}

}  // namespace td
