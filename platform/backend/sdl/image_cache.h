// Sprite images as SDL textures, read from the content folder. PNG (and the other bitmap formats
// SDL_image reads) load once at their own size; SVG is rasterised at the size it is drawn in the window,
// in steps of a quarter octave, so a sprite stays sharp at any window size without a new rasterisation
// for every small change. Textures unused for a while are freed.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/math.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace td {

class ImageCache {
 public:
  using LogSink = std::function<void(std::string_view)>;
  static constexpr int kMaxSide = 4096;

  ImageCache(SDL_Renderer* renderer, std::string contentDir, LogSink log);
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  /// The texture for `path` to cover `pixels` (output pixels of the whole image, not the drawn part), or
  /// nullptr when the image cannot be read (logged once per path).
  SDL_Texture* texture(const std::string& path, Vec2 pixels);
  /// Ends a frame: frees textures not used for `maxIdleFrames` frames.
  void endFrame(int maxIdleFrames = 180);

  size_t textureCount() const { return textures_.size(); }
  /// How many rasterisations and decodes have run (tests and the overlay read it).
  size_t loads() const { return loads_; }

 private:
  struct Source {
    bool failed = false;
    bool vector = false;
    std::string bytes;    // SVG text, kept to rasterise other sizes
    int width = 0, height = 0;  // natural size
  };
  struct Entry {
    SDL_Texture* texture = nullptr;
    long long lastUsed = 0;
  };
  Source& source(const std::string& path);
  SDL_Texture* load(Source& src, int step);

  SDL_Renderer* renderer_;
  std::string contentDir_;
  LogSink log_;
  std::unordered_map<std::string, Source> sources_;
  std::map<std::pair<std::string, int>, Entry> textures_;  // by path and size step (0 for bitmaps)
  long long frame_ = 0;
  size_t loads_ = 0;
};

}  // namespace td
