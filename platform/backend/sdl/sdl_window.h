// The game window: SDL video, a resizable window, a hardware renderer with vsync (software when there is
// none) and screenshots of what the renderer drew.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace td {

struct WindowOptions {
  std::string title = "Tugdoll";
  int width = 1280, height = 720;  // window points
  bool software = false;           // skip the hardware renderer
  bool vsync = true;
};

class SdlWindow {
 public:
  using LogSink = std::function<void(std::string_view)>;

  /// Opens the window; throws SdlError when there is no display or no renderer at all.
  explicit SdlWindow(const WindowOptions& options, LogSink log = {});
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  bool softwareRenderer() const { return software_; }
  /// The renderer waits for the display's refresh on present.
  bool vsync() const { return vsync_; }
  std::string rendererName() const;
  /// Window size in points and the renderer's output in pixels (they differ on high-density screens).
  Vec2 windowSize() const;
  Vec2 outputSize() const;

  /// Writes what has been drawn since the last present as a PNG; false with `why` on failure. Call
  /// before present.
  bool saveScreenshot(const std::string& file, std::string& why) const;
  /// Fills the display (at its own resolution) or goes back to the window; false with `why` on failure.
  bool setFullscreen(bool on, std::string& why);
  bool fullscreen() const;
  /// Shows the image (an SVG document's or a bitmap's bytes) as the window's icon; false with `why`
  /// when it cannot be read.
  bool setIcon(const std::string& imageBytes, std::string& why);

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool software_ = false;
  bool vsync_ = false;
};

}  // namespace td
