// The SDL drawing calls a program issues, recorded with the state they draw with, and played back with
// nothing but SDL: the floor of a picture, what SDL itself needs to draw it. The program is linked with
// the linker's --wrap for each call below (bench/CMakeLists.txt), so the recording sees exactly what
// the backend asks of SDL, with no change to the backend.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace sdlrecord {

struct Call {
  enum class Kind { Clear, FillRect, Copy, CopyF, CopyEx, CopyExF, Geometry, ClipRect } kind = Kind::Copy;
  SDL_Texture* texture = nullptr;
  bool hasSrc = false, hasDst = false;  // a null rectangle: the whole texture, the whole target
  SDL_Rect src{}, dst{};
  SDL_FRect dstF{};
  double angle = 0;
  bool hasCenter = false;
  SDL_Point center{};
  SDL_FPoint centerF{};
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  // The texture's state when drawn (copies, textured geometry).
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  SDL_ScaleMode scale = SDL_ScaleModeNearest;
  // The renderer's draw colour and blend mode (clears, fills, untextured geometry).
  SDL_Color drawColor{};
  SDL_BlendMode drawBlend = SDL_BLENDMODE_NONE;
  size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
};

struct Frame {
  std::vector<Call> calls;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  void clear() {
    calls.clear();
    vertices.clear();
    indices.clear();
  }
};

/// Calls drawn into the window (not into target textures) are recorded into `into` while it is set.
void record(Frame* into);

/// Draws `frame` with `renderer` again, each call with the state it was recorded with.
void replay(SDL_Renderer* renderer, const Frame& frame);
/// Draws call `i` of `frame` alone and waits for it to be drawn.
void replayOne(SDL_Renderer* renderer, const Frame& frame, size_t i);
/// One line on call `i` of `frame`: what it draws, from what, how.
std::string describe(const Frame& frame, size_t i);

}  // namespace sdlrecord
