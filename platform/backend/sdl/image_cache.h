// Sprite images as SDL textures, read from the content folder. PNG (and the other bitmap formats
// SDL_image reads) load once at their own size; SVG is rasterised at the exact size it is drawn in the
// window, so it stays sharp and (in the software renderer) copies pixel for pixel. Rasterising is slow,
// so only a few sizes are made per frame; meanwhile the nearest size at hand stands in, scaled. The first
// size of an image is made at once, since nothing could stand in for it.
// Textures unused for a while are freed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/core/content_reader.h"
#include "platform/core/math.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace td {

/// The SVG document with its root element resized to `width` x `height` pixels and its drawing stretched
/// to fill them (preserveAspectRatio="none"), so that it rasterises at exactly that size even where the
/// rounded size has not quite the image's proportions. A root without a viewBox gets one from its width
/// and height. Empty when the root cannot be resized that way (no root element, or no viewBox and a size
/// in units other than pixels).
std::string svgSizedTo(const std::string& svg, int width, int height);

class ImageCache {
 public:
  using LogSink = std::function<void(std::string_view)>;
  /// Longest side of a rasterised image; the renderer's own texture limit lowers it.
  static constexpr int kMaxSide = 4096;
  /// Per frame, rasterising goes on while this much time has not passed, and always for a couple.
  static constexpr double kRasterSecondsPerFrame = 0.008;
  static constexpr int kRasterisationsAlways = 2;
  /// Once pixel buffers of this many bytes were freed, the next frame's end gives free memory back.
  static constexpr size_t kGiveBackBytes = size_t{1} << 20;

  /// A part of a texture, in its pixels, that lets nothing through (copies need no blending) or some.
  struct Patch {
    int x, y, w, h;
    bool opaque;
  };
  /// The parts of a texture that show, the wholly opaque ones first; the rest is wholly transparent.
  using Patches = std::vector<Patch>;
  /// Textures with fewer pixels than this copy whole.
  static constexpr int kPatchedPixels = 256 * 256;

  struct Image {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;          // the texture's pixels
    bool flipX = false, flipY = false;  // mirrored in the texture itself
    bool opaque = false;                // no pixel lets anything through: copies need no blending
    /// For a large texture partly see-through, where its pixels are opaque, see-through or empty, so a
    /// renderer that blends slowly copies only what shows and blends only what must; else null.
    std::shared_ptr<const Patches> patches;
    explicit operator bool() const { return texture != nullptr; }
  };

  /// `content` outlives the cache.
  ImageCache(SDL_Renderer* renderer, const ContentReader& content, LogSink log);
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  /// The image at `path` for covering `pixels` output pixels (the whole image, not a drawn part),
  /// mirrored inside the texture when asked and possible. Empty when the image cannot be read (logged
  /// once per path). Check `flipX`/`flipY` of the result: a stand-in may come unmirrored.
  Image image(const std::string& path, Vec2 pixels, bool flipX = false, bool flipY = false);
  /// The image of `image()` turned by `degrees` (whole, counter-clockwise on screen) into a texture of its
  /// bounding box, for renderers that copy much faster than they turn. Made only for a turn asked for in
  /// two frames running, so a sprite that spins all the time never pays for it; empty otherwise.
  Image turned(const std::string& path, Vec2 pixels, bool flipX, bool flipY, int degrees);
  /// Part `x, y, w, h` (texels) of `base`, the image at `path`, stretched to `width` x `height` with
  /// its alpha scaled by `alpha` / 255, for renderers that copy much faster than they stretch or fade:
  /// the copy then needs neither. Made only for a part asked for in two frames running and at most
  /// kMaxPreparedPixels large, so a sprite that changes all the time never pays for it; empty otherwise.
  Image prepared(const std::string& path, const Image& base, int x, int y, int w, int h, int width,
                 int height, int alpha);
  static constexpr int kMaxPreparedPixels = 512 * 512;
  /// Starts a frame's rasterisation budget.
  void beginFrame();
  /// Ends a frame: frees textures not used for `maxIdleFrames` frames.
  void endFrame(int maxIdleFrames = 180);
  /// Another scene shows from this frame on: what only the scene before drew is freed before this
  /// frame makes its first raster, and at its end at the latest, so the two are not held at once.
  void sceneChanged() { staleBefore_ = frame_; }

  /// The longest texture side made from now on: at most kMaxSide and the renderer's limit. Larger
  /// images rasterise smaller, keeping their shape, and draw scaled up.
  int maxSide() const { return maxSide_; }
  void setMaxSide(int side);

  /// Forgets every texture and decoded image: after the renderer lost its textures (a phone's graphics
  /// context went with the app, the display driver reset), they are made again as they are drawn.
  void dropTextures();

  size_t textureCount() const { return textures_.size() + prepared_.size(); }
  /// How many rasterisations and decodes have run (tests read it).
  size_t loads() const { return loads_; }

 private:
  struct Source {
    bool failed = false;
    bool vector = false;
    bool madeOne = false;       // an image came of it: a failure now is not the file's
    std::string bytes;          // the file, kept to rasterise other sizes (or mirror a bitmap)
    int width = 0, height = 0;  // a bitmap's own size
  };
  struct Entry {
    Image image;
    long long lastUsed = 0;
  };
  // Path, width, height, mirror bits (1: x, 2: y) plus (turn in degrees + 1) * 4. A bitmap's own size
  // is kept under 0 x 0.
  using Key = std::tuple<std::string, int, int, int>;

  Source& source(const std::string& path);
  SDL_Texture* texture(SDL_Surface* s, bool opaque);
  /// An image of `w` x `h`; empty on failure, with `why` saying what went wrong.
  Image make(const Source& src, int w, int h, int flips, std::string& why);
  void fail(const std::string& path, Source& src, const std::string& why);
  /// What stands in for `w` x `h` mirrored by `flips` while that is not made; null for nothing.
  Entry* nearest(const std::string& path, int w, int h, int flips);
  bool mayRasterise();
  Image turn(const Image& base, int degrees);
  void destroy(const Image& img);
  void freeUnusedBefore(long long frame);
  void dropStale();
  void giveBackFreedMemory();
  void released(int w, int h) { released_ += static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }
  Image use(Entry& e) {
    e.lastUsed = frame_;
    return e.image;
  }

  SDL_Renderer* renderer_;
  int rendererMaxSide_ = kMaxSide;
  unsigned opaqueFormat_ = 0;  // the pixel format for opaque images; 0: as they come
  int maxSide_ = kMaxSide;
  const ContentReader& content_;
  LogSink log_;
  std::unordered_map<std::string, Source> sources_;
  std::map<Key, Entry> textures_;
  std::map<Key, long long> askedTurns_;  // turns asked for once, by the frame they were asked in
  // Path, the base's size and mirror bits, the part, the size made and the alpha.
  using PreparedKey = std::tuple<std::string, int, int, int, int, int, int, int, int, int, int>;
  std::map<PreparedKey, Entry> prepared_;
  std::map<PreparedKey, long long> askedPrepared_;
  long long frame_ = 0;
  int made_ = 0;                     // rasterisations this frame
  unsigned long long deadline_ = 0;  // performance counter
  size_t loads_ = 0;
  size_t released_ = 0;         // bytes of pixels freed since memory was last given back
  long long staleBefore_ = -1;  // textures last used before this frame are a scene's gone
};

/// The patches of a 32-bit surface with alpha of at least ImageCache::kPatchedPixels pixels: cells of
/// 64 x 32 pixels, each wholly transparent, wholly opaque or neither, those of a kind next to each other
/// in a row joined, and rows of cells alike joined; null for a smaller or other surface.
std::shared_ptr<const ImageCache::Patches> patchesOf(SDL_Surface* s);

}  // namespace td
