#include "platform/backend/sdl/draw_list_renderer.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {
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

float unit(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

SDL_Color toSdlColor(Color c) {
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

DrawListRenderer::DrawListRenderer(SDL_Renderer* renderer, const ContentReader& content,
                                   std::shared_ptr<FontSet> fonts, LogSink log)
    : renderer_(renderer),
      log_(log),
      fonts_(std::move(fonts)),
      images_(renderer, content, std::move(log)),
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
  // Where a ray from the centre at `deg` (clockwise from up, mirrored for counter-clockwise) leaves the
  // square.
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

void DrawListRenderer::geometry(SDL_Texture* tex, const SDL_Vertex* v, int count, const int* idx,
                                int indexCount) {
  clearNow();
  if (SDL_RenderGeometry(renderer_, tex, v, count, idx, indexCount) == 0 || geometryFailed_) return;
  geometryFailed_ = true;
  if (log_) log_(std::string("Drawing: a shape was left out (") + SDL_GetError() + ")");
}

void DrawListRenderer::setScaleMode(SDL_Texture* tex, SDL_ScaleMode mode) {
  SDL_ScaleMode now{};
  if (SDL_GetTextureScaleMode(tex, &now) == 0 && now == mode) return;
  // Queued copies read the texture's mode when they run, so those already queued run first.
  SDL_RenderFlush(renderer_);
  SDL_SetTextureScaleMode(tex, mode);
}

bool DrawListRenderer::shownPart(const SDL_FPoint (&q)[4], float& s0, float& s1, float& t0, float& t1) const {
  // The quad is a parallelogram: p = q0 + e1 s + e2 t. Map the view's corners (a pixel wider all round)
  // back to (s, t) and take their bounds.
  const double e1x = q[1].x - q[0].x, e1y = q[1].y - q[0].y, e2x = q[3].x - q[0].x, e2y = q[3].y - q[0].y;
  const double det = e1x * e2y - e1y * e2x;
  if (!(std::abs(det) > 1e-9)) return false;
  const SDL_Rect view = viewRect();
  const double x0 = view.x - 1.0, y0 = view.y - 1.0, x1 = view.x + view.w + 1.0, y1 = view.y + view.h + 1.0;
  double sLo = 1e30, sHi = -1e30, tLo = 1e30, tHi = -1e30;
  for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x1, y1}, std::pair{x0, y1}}) {
    const double dx = x - q[0].x, dy = y - q[0].y;
    const double s = (dx * e2y - dy * e2x) / det, t = (e1x * dy - e1y * dx) / det;
    sLo = std::min(sLo, s), sHi = std::max(sHi, s), tLo = std::min(tLo, t), tHi = std::max(tHi, t);
  }
  s0 = static_cast<float>(std::max(sLo, 0.0)), s1 = static_cast<float>(std::min(sHi, 1.0));
  t0 = static_cast<float>(std::max(tLo, 0.0)), t1 = static_cast<float>(std::min(tHi, 1.0));
  return s0 <= s1 && t0 <= t1;
}

void DrawListRenderer::fillQuad(const SDL_FPoint (&q)[4], SDL_Color color) {
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {q[i], color, {0, 0}};
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  geometry(nullptr, v, 4, idx, 6);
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
  geometry(nullptr, v, 4, idx, 6);
}

void DrawListRenderer::text(const std::string& s, Vec2 topLeft, float pixels, SDL_Color color) {
  if (color.a == 0) return;
  const TextCache::Run r = texts_.run(s, pixels, color);
  if (!r.texture) return;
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
  // SDL refuses texture coordinates outside 0..1, even by a rounding error.
  for (const Vec2& p : outline_)
    vertices_.push_back({at(q, p.x, p.y), color, {unit(ua + (ub - ua) * p.x), unit(va + (vb - va) * p.y)}});
  for (int i = 1; i + 1 < static_cast<int>(outline_.size()); ++i)
    for (int k : {0, i, i + 1}) indices_.push_back(k);
  geometry(tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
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

void tileSpans(float a, float b, float shownFrom, float shownTo, std::vector<TileSpan>& out, int maxSpans) {
  out.clear();
  const double d = static_cast<double>(b) - a;
  if (!(std::abs(d) > 0) || !std::isfinite(d) || !(shownFrom <= shownTo) || maxSpans <= 0) return;
  const double lo = std::min(a, b), hi = std::max(a, b);
  // The image coordinates that show, widened to whole tiles so every tile keeps its place.
  const double p = a + d * shownFrom, q = a + d * shownTo;
  const double first = std::max(std::floor(lo), std::floor(std::min(p, q)));
  const double last = std::min(std::ceil(hi), std::ceil(std::max(p, q)));
  // Walk from the quad's start so the spans come in order of s.
  const bool down = d < 0;
  for (double k = down ? last - 1 : first; down ? k >= first : k < last; k += down ? -1 : 1) {
    const double from = std::max(lo, k), to = std::min(hi, k + 1);
    if (!(to > from)) continue;
    // Both ends from the same numbers in both neighbours, so spans meet exactly; a and b give 0 and 1.
    const double x0 = down ? to : from, x1 = down ? from : to;
    out.push_back({static_cast<float>((x0 - a) / d), static_cast<float>((x1 - a) / d),
                   static_cast<float>(std::clamp(x0 - k, 0.0, 1.0)),
                   static_cast<float>(std::clamp(x1 - k, 0.0, 1.0))});
    if (static_cast<int>(out.size()) >= maxSpans) break;
  }
}

void DrawListRenderer::copyNearlyExact(const ImageCache::Image& img, const SDL_Rect& src, const SDL_Rect& dst,
                                       bool solid) {
  // A pixel more or less from rounding the edges. Any stretch, even by a pixel, costs the software
  // renderer several times the copy (and where the copy reaches past the window, SDL first stretches
  // all of it into a scratch image); a filtered one also blurs the whole image for one row of
  // difference. So the texels copy as they are, the last row or column left out or drawn twice.
  const int w = std::min(src.w, dst.w), h = std::min(src.h, dst.h);
  auto copy = [&](int sx, int sy, int dx, int dy, int cw, int ch) {
    const SDL_Rect from{sx, sy, cw, ch}, to{dx, dy, cw, ch};
    SDL_RenderCopy(renderer_, img.texture, &from, &to);
  };
  if (img.patches) {
    // Only what shows, and blended only where it must: the same pixels, far fewer of them blended.
    const SDL_Rect from{src.x, src.y, w, h}, view = viewRect();
    SDL_BlendMode now = SDL_BLENDMODE_BLEND;
    for (const ImageCache::Patch& p : *img.patches) {
      const SDL_Rect patch{p.x, p.y, p.w, p.h};
      SDL_Rect part{};
      if (!SDL_IntersectRect(&from, &patch, &part)) continue;
      const SDL_Rect to{dst.x + part.x - src.x, dst.y + part.y - src.y, part.w, part.h};
      if (!SDL_HasIntersection(&to, &view)) continue;
      const SDL_BlendMode mode = p.opaque && solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
      if (mode != now) SDL_SetTextureBlendMode(img.texture, now = mode);
      SDL_RenderCopy(renderer_, img.texture, &part, &to);
    }
    if (now != SDL_BLENDMODE_BLEND) SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
  } else {
    copy(src.x, src.y, dst.x, dst.y, w, h);
  }
  const int lastX = src.x + src.w - 1, lastY = src.y + src.h - 1;
  if (dst.w > w) copy(lastX, src.y, dst.x + w, dst.y, 1, h);
  if (dst.h > h) copy(src.x, lastY, dst.x, dst.y + h, w, 1);
  if (dst.w > w && dst.h > h) copy(lastX, lastY, dst.x + w, dst.y + h, 1, 1);
}

void DrawListRenderer::sprite(const DrawCommand& c) {
  const SDL_Color tint = toSdlColor(c.color);
  if (tint.a == 0 || c.size.x == 0 || c.size.y == 0) return;
  const float uSpan = std::abs(c.u1 - c.u0), vSpan = std::abs(c.v1 - c.v0);
  if (!(uSpan > 0) || !(vSpan > 0)) return;
  // One whole image in output pixels (one tile when tiled), so vector images rasterise at that size.
  const Vec2 full =
      c.imagePixels.x > 0 && c.imagePixels.y > 0
          ? c.imagePixels * box_.scale
          : Vec2{std::abs(c.size.x) * box_.scale / uSpan, std::abs(c.size.y) * box_.scale / vSpan};
  const bool whole = c.u0 == 0 && c.v0 == 0 && c.u1 == 1 && c.v1 == 1;
  const bool upright = std::fmod(std::abs(c.angle), 360.0f) == 0;
  // Image coordinates along the quad; a flip mirrors the mapping.
  const float ua = c.flipX ? c.u1 : c.u0, ub = c.flipX ? c.u0 : c.u1;
  const float va = c.flipY ? c.v1 : c.v0, vb = c.flipY ? c.v0 : c.v1;
  SDL_FPoint q[4];
  quadCorners(c.center, c.size, c.angle, q);
  float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
  if (!shownPart(q, s0, s1, t0, t1)) return;

  if (software_ && c.radial >= 1 && (upright || whole)) {
    // The software renderer copies a texture of the drawn size pixel for pixel far faster than it scales
    // or fills triangles: snap to whole pixels and let the texture carry the mirroring (and the turn,
    // for sprites that hold still at an angle).
    // An upright whole image rasterises at the pixels it covers once its edges round, so the copy
    // needs no scaling (which blurs and, in software, costs more than the copy itself).
    Vec2 want = full;
    if (upright && whole) {
      const float w = static_cast<float>(std::lround(q[0].x + (q[1].x - q[0].x)) - std::lround(q[0].x));
      const float h = static_cast<float>(std::lround(q[0].y + (q[3].y - q[0].y)) - std::lround(q[0].y));
      if (w > 0 && h > 0 && std::abs(w - full.x) <= 1 && std::abs(h - full.y) <= 1) want = {w, h};
    }
    const ImageCache::Image img =
        upright ? images_.image(c.image, want, c.flipX, c.flipY)
                : images_.turned(c.image, full, c.flipX, c.flipY, static_cast<int>(std::lround(c.angle)));
    if (!img && upright) return;
    if (img && img.flipX == c.flipX && img.flipY == c.flipY) {
      SDL_SetTextureColorMod(img.texture, tint.r, tint.g, tint.b);
      SDL_SetTextureAlphaMod(img.texture, tint.a);
      SDL_SetTextureBlendMode(img.texture,
                              img.opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      const Vec2 at = box_.toOutput(c.center);
      if (!upright) {
        clearNow();
        const SDL_Rect dst{static_cast<int>(std::lround(at.x - static_cast<float>(img.width) * 0.5f)),
                           static_cast<int>(std::lround(at.y - static_cast<float>(img.height) * 0.5f)),
                           img.width, img.height};
        SDL_RenderCopy(renderer_, img.texture, nullptr, &dst);
        return;
      }
      // Every edge rounds from where it lies, so neighbouring tiles, and sprites that meet, share their
      // edge pixels and leave no seam.
      const float left = q[0].x, top = q[0].y, w = q[1].x - q[0].x, h = q[3].y - q[0].y;
      auto px = [](float v) { return static_cast<int>(std::lround(v)); };
      // Texels of the texture, which holds the image already mirrored; at least one for a drawn sliver.
      auto texels = [](float i0, float i1, bool flip, int size, int& from, int& to) {
        const float a = flip ? 1 - i0 : i0, b = flip ? 1 - i1 : i1;
        from = static_cast<int>(std::lround(std::min(a, b) * static_cast<float>(size)));
        to = static_cast<int>(std::lround(std::max(a, b) * static_cast<float>(size)));
        if (to > from) return;
        if (from < size)
          to = from + 1;
        else
          from = to - 1;
      };
      tileSpans(ua, ub, s0, s1, uSpans_);
      tileSpans(va, vb, t0, t1, vSpans_);
      if (clearPending_) {
        // What an opaque image covers needs no clearing beneath, which would cost as much as a copy.
        const bool hides = img.opaque && tint.a == 255 && uSpans_.size() < 256 && vSpans_.size() < 256;
        clearAround(hides ? SDL_Rect{px(left), px(top), px(left + w) - px(left), px(top + h) - px(top)}
                          : SDL_Rect{0, 0, 0, 0});
      }
      for (const TileSpan& ts : vSpans_) {
        const int dy0 = px(top + std::min(ts.s0, ts.s1) * h), dy1 = px(top + std::max(ts.s0, ts.s1) * h);
        if (dy1 <= dy0) continue;
        int sy0, sy1;
        texels(ts.i0, ts.i1, c.flipY, img.height, sy0, sy1);
        for (const TileSpan& us : uSpans_) {
          const int dx0 = px(left + std::min(us.s0, us.s1) * w), dx1 = px(left + std::max(us.s0, us.s1) * w);
          if (dx1 <= dx0) continue;
          int sx0, sx1;
          texels(us.i0, us.i1, c.flipX, img.width, sx0, sx1);
          const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0}, dst{dx0, dy0, dx1 - dx0, dy1 - dy0};
          const bool exact = std::abs(dst.w - src.w) <= 1 && std::abs(dst.h - src.h) <= 1;
          if (!exact || (tint.a < 255 && !img.opaque)) {
            // Stretching, and fading what has an alpha of its own, take SDL's slow paths (scratch
            // images, a pixel at a time): from the second frame on, the part at its drawn size and alpha
            // is ready made.
            const int w0 = exact ? src.w : dst.w, h0 = exact ? src.h : dst.h;
            if (const ImageCache::Image ready =
                    images_.prepared(c.image, img, src.x, src.y, src.w, src.h, w0, h0, tint.a)) {
              SDL_SetTextureColorMod(ready.texture, tint.r, tint.g, tint.b);
              SDL_SetTextureAlphaMod(ready.texture, 255);
              SDL_SetTextureBlendMode(ready.texture, ready.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
              copyNearlyExact(ready, {0, 0, w0, h0}, dst, true);
              continue;
            }
          }
          if (exact) {
            copyNearlyExact(img, src, dst, tint.a == 255);
            continue;
          }
          setScaleMode(img.texture, SDL_ScaleModeLinear);
          SDL_RenderCopy(renderer_, img.texture, &src, &dst);
        }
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

  if (c.radial < 1) {
    // Radial fills are for whole images (countdown rings), so no tiling here.
    radialFan(q, c.radial, c.radialClockwise, tint, tex, unit(ua), unit(ub), unit(va), unit(vb));
    return;
  }
  tileSpans(ua, ub, s0, s1, uSpans_);
  tileSpans(va, vb, t0, t1, vSpans_);
  vertices_.clear();
  indices_.clear();
  for (const TileSpan& ts : vSpans_) {
    for (const TileSpan& us : uSpans_) {
      const int base = static_cast<int>(vertices_.size());
      vertices_.push_back({at(q, us.s0, ts.s0), tint, {us.i0, ts.i0}});
      vertices_.push_back({at(q, us.s1, ts.s0), tint, {us.i1, ts.i0}});
      vertices_.push_back({at(q, us.s1, ts.s1), tint, {us.i1, ts.i1}});
      vertices_.push_back({at(q, us.s0, ts.s1), tint, {us.i0, ts.i1}});
      for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    }
  }
  if (!vertices_.empty())
    geometry(tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
             static_cast<int>(indices_.size()));
}

SDL_Rect DrawListRenderer::viewRect() const {
  return {static_cast<int>(box_.offset.x), static_cast<int>(box_.offset.y),
          static_cast<int>(std::lround(box_.size.x)), static_cast<int>(std::lround(box_.size.y))};
}

void DrawListRenderer::commands(const DrawList& list) {
  const SDL_Rect view = viewRect();
  bool clipping = false;
  for (const DrawCommand& c : list.commands) {
    // A clearing waits for the sprite after it, which may hide it (in software, where it costs).
    if (c.kind != DrawCommand::Kind::Sprite || c.clipped) clearNow();
    if (c.clipped) {
      const Vec2 a = box_.toOutput(c.clipMin), b = box_.toOutput(c.clipMax);
      const SDL_Rect want{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
                          static_cast<int>(std::ceil(b.x - std::floor(a.x))),
                          static_cast<int>(std::ceil(b.y - std::floor(a.y)))};
      SDL_Rect clip{};
      // Nothing of a command clipped away entirely is drawn.
      if (!SDL_IntersectRect(&view, &want, &clip)) continue;
      SDL_RenderSetClipRect(renderer_, &clip);
      clipping = true;
    } else if (clipping) {
      SDL_RenderSetClipRect(renderer_, &view);
      clipping = false;
    }
    switch (c.kind) {
      case DrawCommand::Kind::Clear:
        clearColor_ = toSdlColor(c.color);
        clearPending_ = true;
        if (!software_ || c.clipped) clearNow();
        break;
      case DrawCommand::Kind::Sprite:
        sprite(c);
        break;
      case DrawCommand::Kind::Rect:
        rect(c);
        break;
      case DrawCommand::Kind::Line:
        line(box_.toOutput(c.a), box_.toOutput(c.b), c.width * box_.scale, toSdlColor(c.color),
             toSdlColor(c.color2));
        break;
      case DrawCommand::Kind::Text:
        text(c.text, box_.toOutput(c.a), c.size1 * box_.scale, toSdlColor(c.color));
        break;
    }
  }
  clearNow();
  if (clipping) SDL_RenderSetClipRect(renderer_, &view);
}

void DrawListRenderer::clearNow() {
  clearAround({0, 0, 0, 0});
}

void DrawListRenderer::clearAround(const SDL_Rect& hidden) {
  if (!clearPending_) return;
  clearPending_ = false;
  const SDL_Rect view = viewRect();
  SDL_Rect h{};
  if (!SDL_IntersectRect(&view, &hidden, &h)) h = {view.x, view.y, 0, 0};
  // The view less the hidden rectangle: the bands above and below it, then left and right of it.
  const SDL_Rect parts[4] = {{view.x, view.y, view.w, h.y - view.y},
                             {view.x, h.y + h.h, view.w, view.y + view.h - (h.y + h.h)},
                             {view.x, h.y, h.x - view.x, h.h},
                             {h.x + h.w, h.y, view.x + view.w - (h.x + h.w), h.h}};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, 255);
  for (const SDL_Rect& r : parts)
    if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer_, &r);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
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
  const SDL_Rect view = viewRect();
  // A list that starts by clearing a view that fills the window paints every pixel itself.
  const bool paintsAll = !list.commands.empty() && list.commands.front().kind == DrawCommand::Kind::Clear &&
                         view.x <= 0 && view.y <= 0 && view.x + view.w >= ow && view.y + view.h >= oh;
  if (!paintsAll) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderSetClipRect(renderer_, &view);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  commands(list);
  SDL_RenderSetClipRect(renderer_, nullptr);
  images_.endFrame();
  texts_.endFrame();
}

}  // namespace td
