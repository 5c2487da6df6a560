/*
 * Owns an SDL window and its renderer, from opening to teardown. The constructor prefers a
 * hardware renderer and falls back to software; if even that fails it undoes its steps and throws
 * SdlError, so a constructed window has both handles. Later operations that can fail report it
 * through a bool and a reason instead of throwing. Sizes come in two units, window points and
 * output pixels, which differ on high-density displays.
 */
#include "platform/backend/sdl/sdl_window.h"

#include <SDL_image.h>

#include <memory>

#include "platform/backend/sdl/sdl_error.h"

namespace td {

SdlWindow::SdlWindow(const WindowOptions& options, LogSink log) {
  // Fingers arrive as touches only, the mouse as a pointer only: no synthesised copies either way.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The hints come before the subsystem starts and the window and renderer exist, since SDL reads
  // several of them only at that point.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  // The click that brings the window to the front is also the player's press (the first tap on Play).
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw SdlError(std::string("cannot open a display: ") + SDL_GetError());
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0 && log)
    log(std::string("Images: PNG support is missing: ") + IMG_GetError());

  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    // Copied before the cleanup, whose SDL calls may replace the error text.
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw SdlError("cannot open the game window: " + why);
  }
  SDL_SetWindowMinimumSize(window_, 320, 180);

  if (!options.software) {
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer_ = SDL_CreateRenderer(window_, -1, flags);
    if (!renderer_ && log)
      log(std::string("Renderer: no hardware renderer (") + SDL_GetError() + "), drawing in software");
  }
  if (!renderer_) {
    // Straight to the window's pixels: presenting through a GL texture costs more than it saves here.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      std::string why = SDL_GetError();
      SDL_DestroyWindow(window_);
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      throw SdlError("cannot draw in the game window: " + why);
    }
  }
  // Asks what was really created: a requested vsync may not be granted.
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

// Teardown runs in reverse order of creation: renderer, window, image library, subsystems.
SdlWindow::~SdlWindow() {
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  IMG_Quit();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string SdlWindow::rendererName() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "unknown";
  return info.name;
}

Vec2 SdlWindow::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 SdlWindow::outputSize() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// Reads back the frame drawn but not yet presented; after a present the back buffer's content is
// undefined. Rows are written with the surface's pitch, which can exceed w * 3 bytes because of
// padding.
bool SdlWindow::saveScreenshot(const std::string& file, std::string& why) const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(
      SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24), SDL_FreeSurface);
  if (!s) {
    why = SDL_GetError();
    return false;
  }
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) != 0) {
    why = SDL_GetError();
    return false;
  }
  if (IMG_SavePNG(s.get(), file.c_str()) != 0) {
    why = IMG_GetError();
    return false;
  }
  return true;
}

bool SdlWindow::setIcon(const std::string& imageBytes, std::string& why) {
  constexpr int kSide = 128;  // window managers scale it down for title bars and task switchers
  // The stream reads imageBytes in place, without a copy, so it is closed before returning.
  SDL_RWops* rw = SDL_RWFromConstMem(imageBytes.data(), static_cast<int>(imageBytes.size()));
  SDL_Surface* icon = rw ? IMG_LoadSizedSVG_RW(rw, kSide, kSide) : nullptr;
  // The SVG attempt has moved the stream, so it is rewound before other formats are tried. The 0
  // leaves the stream open, so that one close below serves both paths.
  if (!icon && rw && SDL_RWseek(rw, 0, RW_SEEK_SET) == 0) icon = IMG_Load_RW(rw, 0);
  if (rw) SDL_RWclose(rw);
  if (!icon) {
    why = IMG_GetError();
    return false;
  }
  SDL_SetWindowIcon(window_, icon);
  // SDL has made its own copy of the pixels.
  SDL_FreeSurface(icon);
  return true;
}

bool SdlWindow::setFullscreen(bool on, std::string& why) {
  // Desktop fullscreen keeps the display's current mode instead of changing its resolution.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    why = SDL_GetError();
    return false;
  }
  return true;
}

bool SdlWindow::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

}  // namespace td
