/*
 * Records the SDL render calls a program makes to its window into a Frame, and can play them back
 * or describe them. Each wrapper asks start for a new Call holding the current texture and draw
 * state, adds its own arguments, then forwards to SDL whether or not it recorded. Replaying goes
 * through draw, which sets that state again and calls the real functions directly, so a replay is
 * never recorded itself. The wrappers share one pointer to the frame being filled, set by record.
 * Textures are kept as pointers, so they must outlive the frame.
 */
#include "bench/sdl_call_record.h"

#include <algorithm>
#include <cstdio>

// The linker sends the program's calls of SDL_X to __wrap_SDL_X; __real_SDL_X is SDL's own.
extern "C" {
// Each function here needs its own wrap option at link time, or its __real_ name stays undefined.
int __real_SDL_RenderClear(SDL_Renderer* r);
int __real_SDL_RenderFillRect(SDL_Renderer* r, const SDL_Rect* rect);
int __real_SDL_RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst);
int __real_SDL_RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst);
int __real_SDL_RenderCopyEx(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst,
                            double angle, const SDL_Point* center, SDL_RendererFlip flip);
int __real_SDL_RenderCopyExF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst,
                             double angle, const SDL_FPoint* center, SDL_RendererFlip flip);
int __real_SDL_RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int count, const int* idx,
                              int indexCount);
int __real_SDL_RenderSetClipRect(SDL_Renderer* r, const SDL_Rect* rect);
}

namespace sdlrecord {

namespace {

// Null means recording is off. The frame belongs to the caller and must stay alive until record is
// given null or another frame.
Frame* recording = nullptr;

// A new call of `kind` when recording into the window, else null.
Call* start(SDL_Renderer* r, Call::Kind kind, SDL_Texture* t) {
  // A set render target means the program is drawing into a texture. Those calls are left out, so
  // a replay relies on such textures still holding their pixels.
  if (!recording || SDL_GetRenderTarget(r) != nullptr) return nullptr;
  // The returned pointer leads into this vector and the next recorded call may move it, so
  // wrappers fill it in at once and don't keep it.
  Call& c = recording->calls.emplace_back();
  c.kind = kind;
  c.texture = t;
  // Tint, alpha, blend and scale belong to the texture, not to the copy call. One texture can be
  // drawn with different values within a frame, so they are saved per call.
  if (t) {
    SDL_GetTextureColorMod(t, &c.r, &c.g, &c.b);
    SDL_GetTextureAlphaMod(t, &c.a);
    SDL_GetTextureBlendMode(t, &c.blend);
    SDL_GetTextureScaleMode(t, &c.scale);
  }
  SDL_GetRenderDrawColor(r, &c.drawColor.r, &c.drawColor.g, &c.drawColor.b, &c.drawColor.a);
  SDL_GetRenderDrawBlendMode(r, &c.drawBlend);
  return &c;
}

// A null rectangle has a meaning of its own in SDL, such as the whole texture or the whole target,
// so its absence is kept as a flag. Wrappers with a float destination pass null for dst and fill
// dstF themselves.
void rects(Call& c, const SDL_Rect* src, const SDL_Rect* dst) {
  if (src) c.hasSrc = true, c.src = *src;
  if (dst) c.hasDst = true, c.dst = *dst;
}

void textureState(SDL_Renderer* r, const Call& c) {
  SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(c.texture, c.a);
  SDL_SetTextureBlendMode(c.texture, c.blend);
  SDL_ScaleMode now{};
  // An unchanged mode returns without a flush, so copies at one scale can stay batched. If the
  // query fails, the mode is set anyway.
  if (SDL_GetTextureScaleMode(c.texture, &now) == 0 && now == c.scale) return;
  // Queued copies read the scale mode when they run, so those already queued run first.
  SDL_RenderFlush(r);
  SDL_SetTextureScaleMode(c.texture, c.scale);
}

// Sets the state the call was recorded with, then issues it. Nothing is put back afterwards: the
// renderer and texture keep the values of the last call drawn.
void draw(SDL_Renderer* r, const Frame& f, const Call& c) {
  const SDL_Rect* src = c.hasSrc ? &c.src : nullptr;
  const SDL_Rect* dst = c.hasDst ? &c.dst : nullptr;
  if (c.texture) {
    textureState(r, c);
  } else {
    SDL_SetRenderDrawColor(r, c.drawColor.r, c.drawColor.g, c.drawColor.b, c.drawColor.a);
    SDL_SetRenderDrawBlendMode(r, c.drawBlend);
  }
  switch (c.kind) {
    case Call::Kind::Clear:
      __real_SDL_RenderClear(r);
      break;
    case Call::Kind::FillRect:
      __real_SDL_RenderFillRect(r, dst);
      break;
    case Call::Kind::Copy:
      __real_SDL_RenderCopy(r, c.texture, src, dst);
      break;
    case Call::Kind::CopyF:
      // hasDst serves both the integer and the float destination; the kind decides which of the
      // two was filled.
      __real_SDL_RenderCopyF(r, c.texture, src, c.hasDst ? &c.dstF : nullptr);
      break;
    case Call::Kind::CopyEx:
      __real_SDL_RenderCopyEx(r, c.texture, src, dst, c.angle, c.hasCenter ? &c.center : nullptr, c.flip);
      break;
    case Call::Kind::CopyExF:
      __real_SDL_RenderCopyExF(r, c.texture, src, c.hasDst ? &c.dstF : nullptr, c.angle,
                               c.hasCenter ? &c.centerF : nullptr, c.flip);
      break;
    case Call::Kind::Geometry:
      // Calls hold offsets into the frame's shared arrays, since pointers would break as the
      // vectors grow. With no indices SDL gets null and takes the vertices in order.
      __real_SDL_RenderGeometry(
          r, c.texture, f.vertices.data() + c.firstVertex, static_cast<int>(c.vertexCount),
          c.indexCount ? f.indices.data() + c.firstIndex : nullptr, static_cast<int>(c.indexCount));
      break;
    case Call::Kind::ClipRect:
      // A null dst turns clipping off, just as in the recorded call.
      __real_SDL_RenderSetClipRect(r, dst);
      break;
  }
}

}  // namespace

// The frame isn't cleared here, so recording into one that already has calls appends to them.
void record(Frame* into) {
  recording = into;
}

// Issues the calls in recorded order without flushing or presenting. A clip already in force when
// recording began is not in the frame, so the caller has to set it.
void replay(SDL_Renderer* r, const Frame& f) {
  for (const Call& c : f.calls) draw(r, f, c);
}

// An index past the end throws std::out_of_range. The flush runs the queued command before
// returning, so its cost or result can be seen on its own.
void replayOne(SDL_Renderer* r, const Frame& f, size_t i) {
  draw(r, f, f.calls.at(i));
  SDL_RenderFlush(r);
}

std::string describe(const Frame& f, size_t i) {
  // Indexed by the number of the kind, so the names must stay in the order of the enum.
  static const char* kKinds[] = {"clear", "fill", "copy", "copyF", "copyEx", "copyExF", "geometry", "clip"};
  const Call& c = f.calls.at(i);
  char line[256];
  int tw = 0, th = 0;
  if (c.texture) SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th);
  if (c.kind == Call::Kind::Geometry && c.vertexCount > 0) {
    // The vertices' bounds and the first one's colour stand for the rectangles.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    // Corners at 10,20 and 50,40 give "10,20 40x20". The start values lie far outside screen
    // coordinates, so the first vertex replaces them.
    for (size_t k = 0; k < c.vertexCount; ++k) {
      const SDL_FPoint p = f.vertices[c.firstVertex + k].position;
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const SDL_Color k = f.vertices[c.firstVertex].color;
    std::snprintf(line, sizeof line,
                  "geometry texture %dx%d, %zu triangles within %.0f,%.0f %.0fx%.0f colour %d,%d,%d,%d", tw,
                  th, c.indexCount / 3, static_cast<double>(x0), static_cast<double>(y0),
                  static_cast<double>(x1 - x0), static_cast<double>(y1 - y0), k.r, k.g, k.b, k.a);
    return line;
  }
  // Float destinations are cut to whole pixels for the text only; 10.9 prints as 10, while replay
  // uses the exact value.
  const SDL_Rect d = c.kind == Call::Kind::CopyF || c.kind == Call::Kind::CopyExF
                         ? SDL_Rect{static_cast<int>(c.dstF.x), static_cast<int>(c.dstF.y),
                                    static_cast<int>(c.dstF.w), static_cast<int>(c.dstF.h)}
                         : c.dst;
  std::snprintf(line, sizeof line,
                "%-8s texture %dx%d src %d,%d %dx%d -> %d,%d %dx%d%s blend %d %s mod %d,%d,%d,%d",
                kKinds[static_cast<int>(c.kind)], tw, th, c.src.x, c.src.y, c.src.w, c.src.h, d.x, d.y, d.w,
                d.h, c.hasDst ? "" : " (all)", c.texture ? c.blend : c.drawBlend,
                c.scale == SDL_ScaleModeNearest ? "nearest" : "linear", c.r, c.g, c.b, c.a);
  return line;
}
}  // namespace sdlrecord

using sdlrecord::Call;

extern "C" {

int __wrap_SDL_RenderClear(SDL_Renderer* r) {
  sdlrecord::start(r, Call::Kind::Clear, nullptr);
  return __real_SDL_RenderClear(r);
}

int __wrap_SDL_RenderFillRect(SDL_Renderer* r, const SDL_Rect* rect) {
  if (Call* c = sdlrecord::start(r, Call::Kind::FillRect, nullptr)) sdlrecord::rects(*c, nullptr, rect);
  return __real_SDL_RenderFillRect(r, rect);
}

int __wrap_SDL_RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst) {
  if (Call* c = sdlrecord::start(r, Call::Kind::Copy, t)) sdlrecord::rects(*c, src, dst);
  return __real_SDL_RenderCopy(r, t, src, dst);
}

int __wrap_SDL_RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst) {
  if (Call* c = sdlrecord::start(r, Call::Kind::CopyF, t)) {
    sdlrecord::rects(*c, src, nullptr);
    if (dst) c->hasDst = true, c->dstF = *dst;
  }
  return __real_SDL_RenderCopyF(r, t, src, dst);
}

int __wrap_SDL_RenderCopyEx(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst,
                            double angle, const SDL_Point* center, SDL_RendererFlip flip) {
  if (Call* c = sdlrecord::start(r, Call::Kind::CopyEx, t)) {
    sdlrecord::rects(*c, src, dst);
    c->angle = angle;
    if (center) c->hasCenter = true, c->center = *center;
    c->flip = flip;
  }
  return __real_SDL_RenderCopyEx(r, t, src, dst, angle, center, flip);
}

int __wrap_SDL_RenderCopyExF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst,
                             double angle, const SDL_FPoint* center, SDL_RendererFlip flip) {
  if (Call* c = sdlrecord::start(r, Call::Kind::CopyExF, t)) {
    sdlrecord::rects(*c, src, nullptr);
    if (dst) c->hasDst = true, c->dstF = *dst;
    c->angle = angle;
    if (center) c->hasCenter = true, c->centerF = *center;
    c->flip = flip;
  }
  return __real_SDL_RenderCopyExF(r, t, src, dst, angle, center, flip);
}

int __wrap_SDL_RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int count, const int* idx,
                              int indexCount) {
  // A non-null result means recording is set, so it can be dereferenced here.
  if (Call* c = sdlrecord::start(r, Call::Kind::Geometry, t)) {
    sdlrecord::Frame& f = *sdlrecord::recording;
    c->firstVertex = f.vertices.size();
    c->vertexCount = static_cast<size_t>(count > 0 ? count : 0);
    // The vertices are copied because the caller may reuse its buffer after the call. Indices stay
    // relative to the call's own first vertex: after 8 earlier vertices firstVertex is 8, and
    // index 0 reads vertices[8] on replay.
    f.vertices.insert(f.vertices.end(), v, v + c->vertexCount);
    c->firstIndex = f.indices.size();
    c->indexCount = idx && indexCount > 0 ? static_cast<size_t>(indexCount) : 0;
    if (c->indexCount) f.indices.insert(f.indices.end(), idx, idx + c->indexCount);
  }
  return __real_SDL_RenderGeometry(r, t, v, count, idx, indexCount);
}

// Clip changes are recorded among the draws, so a replay applies each one at the same point in the
// order.
int __wrap_SDL_RenderSetClipRect(SDL_Renderer* r, const SDL_Rect* rect) {
  if (Call* c = sdlrecord::start(r, Call::Kind::ClipRect, nullptr)) sdlrecord::rects(*c, nullptr, rect);
  return __real_SDL_RenderSetClipRect(r, rect);
}
}
