#include "platform/backend/sdl/image_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/render/image_sizes.h"

namespace td {

namespace {

bool isSvg(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".svg";
}

bool allOpaque(SDL_Surface* s) {
  if (!s->format->Amask) return true;
  if (s->format->BytesPerPixel != 4) return false;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  bool opaque = true;
  for (int row = 0; row < s->h && opaque; ++row) {
    const auto* p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + row * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((p[x] & s->format->Amask) != s->format->Amask) {
        opaque = false;
        break;
      }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return opaque;
}

// Mirrors a 32-bit surface in place.
void mirror(SDL_Surface* s, bool x, bool y) {
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  auto* base = static_cast<Uint8*>(s->pixels);
  if (x)
    for (int row = 0; row < s->h; ++row) {
      auto* p = reinterpret_cast<Uint32*>(base + row * s->pitch);
      std::reverse(p, p + s->w);
    }
  if (y)
    for (int top = 0, bottom = s->h - 1; top < bottom; ++top, --bottom)
      std::swap_ranges(base + top * s->pitch, base + top * s->pitch + s->w * 4, base + bottom * s->pitch);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

// Notes that `key` is asked for in `frame`: whether it was in the frame before too.
template <class K>
bool askedAgain(std::map<K, long long>& asked, const K& key, long long frame) {
  auto [it, fresh] = asked.try_emplace(key, frame);
  const bool again = !fresh && it->second >= frame - 1;
  it->second = frame;
  return again;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A plain number of pixels ("96", "96.5", "96px"): the same number in user units.
bool pixelLength(const std::string& v, std::string& out) {
  size_t end = v.size();
  while (end > 0 && isSpace(v[end - 1])) --end;
  if (end >= 2 && v.compare(end - 2, 2, "px") == 0) end -= 2;
  size_t begin = 0;
  while (begin < end && isSpace(v[begin])) ++begin;
  out = v.substr(begin, end - begin);
  if (out.empty()) return false;
  char* stop = nullptr;
  const double d = std::strtod(out.c_str(), &stop);
  return stop == out.c_str() + out.size() && d > 0 && std::isfinite(d);
}

}  // namespace

std::shared_ptr<const ImageCache::Patches> patchesOf(SDL_Surface* s) {
  if (!s->format->Amask || s->format->BytesPerPixel != 4 || s->w * s->h < ImageCache::kPatchedPixels)
    return nullptr;
  constexpr int kCellW = 64, kCellH = 32;
  const Uint32 amask = s->format->Amask;
  const int cols = (s->w + kCellW - 1) / kCellW;
  std::vector<bool> shows(static_cast<size_t>(cols)), solid(static_cast<size_t>(cols));
  ImageCache::Patches opaque, seeThrough;
  // The runs of the band of cells above, as long as the bands below are alike.
  std::vector<ImageCache::Patch> runs, above;
  auto close = [&] {
    for (const ImageCache::Patch& p : above) (p.opaque ? opaque : seeThrough).push_back(p);
    above.clear();
  };
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  for (int y0 = 0; y0 < s->h; y0 += kCellH) {
    const int y1 = std::min(y0 + kCellH, s->h);
    std::fill(shows.begin(), shows.end(), false);
    std::fill(solid.begin(), solid.end(), true);
    for (int y = y0; y < y1; ++y) {
      const auto* p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
      for (int c = 0; c < cols; ++c) {
        bool any = false, all = true;
        for (int x = c * kCellW, end = std::min(x + kCellW, s->w); x < end; ++x) {
          const Uint32 a = p[x] & amask;
          any = any || a != 0;
          all = all && a == amask;
        }
        const auto i = static_cast<size_t>(c);
        shows[i] = shows[i] || any;
        solid[i] = solid[i] && all;
      }
    }
    runs.clear();
    for (int c = 0; c < cols; ++c) {
      const auto i = static_cast<size_t>(c);
      if (!shows[i]) continue;
      const int x = c * kCellW, w = std::min(kCellW, s->w - x);
      if (!runs.empty() && runs.back().opaque == solid[i] && runs.back().x + runs.back().w == x)
        runs.back().w += w;
      else
        runs.push_back({x, y0, w, y1 - y0, solid[i]});
    }
    const bool alike = runs.size() == above.size() &&
                       std::equal(runs.begin(), runs.end(), above.begin(), [](const auto& a, const auto& b) {
                         return a.x == b.x && a.w == b.w && a.opaque == b.opaque;
                       });
    if (alike) {
      for (ImageCache::Patch& p : above) p.h += y1 - y0;
    } else {
      close();
      above = runs;
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  close();
  opaque.insert(opaque.end(), seeThrough.begin(), seeThrough.end());
  return std::make_shared<const ImageCache::Patches>(std::move(opaque));
}

std::string svgSizedTo(const std::string& svg, int width, int height) {
  // Past the prolog: the XML declaration, comments, a doctype, white space.
  size_t i = 0;
  for (;;) {
    while (i < svg.size() && isSpace(svg[i])) ++i;
    if (svg.compare(i, 3, "\xEF\xBB\xBF") == 0) {
      i += 3;
    } else if (svg.compare(i, 2, "<?") == 0) {
      const size_t e = svg.find("?>", i);
      if (e == std::string::npos) return {};
      i = e + 2;
    } else if (svg.compare(i, 4, "<!--") == 0) {
      const size_t e = svg.find("-->", i);
      if (e == std::string::npos) return {};
      i = e + 3;
    } else if (svg.compare(i, 9, "<!DOCTYPE") == 0) {
      const size_t e = svg.find_first_of("[>", i);
      if (e == std::string::npos || svg[e] == '[') return {};  // an internal subset may declare anything
      i = e + 1;
    } else {
      break;
    }
  }
  if (svg.compare(i, 4, "<svg") != 0 || i + 4 >= svg.size() ||
      !(isSpace(svg[i + 4]) || svg[i + 4] == '>' || svg[i + 4] == '/'))
    return {};
  // Its attributes, kept as written except the ones that size it.
  std::string kept, w, h;
  bool viewBox = false;
  size_t p = i + 4;
  for (;;) {
    while (p < svg.size() && isSpace(svg[p])) ++p;
    if (p >= svg.size()) return {};
    if (svg[p] == '>' || svg[p] == '/') break;
    const size_t nameStart = p;
    while (p < svg.size() && !isSpace(svg[p]) && svg[p] != '=' && svg[p] != '>' && svg[p] != '/') ++p;
    const std::string name = svg.substr(nameStart, p - nameStart);
    while (p < svg.size() && isSpace(svg[p])) ++p;
    if (name.empty() || p >= svg.size() || svg[p] != '=') return {};
    ++p;
    while (p < svg.size() && isSpace(svg[p])) ++p;
    if (p >= svg.size() || (svg[p] != '"' && svg[p] != '\'')) return {};
    const size_t close = svg.find(svg[p], p + 1);
    if (close == std::string::npos) return {};
    const std::string value = svg.substr(p + 1, close - p - 1);
    const std::string written = svg.substr(nameStart, close + 1 - nameStart);
    p = close + 1;
    if (name == "width") {
      w = value;
    } else if (name == "height") {
      h = value;
    } else if (name != "preserveAspectRatio") {
      if (name == "viewBox") viewBox = true;
      kept += ' ' + written;
    }
  }
  std::string box;
  if (!viewBox) {
    std::string bw, bh;
    if (!pixelLength(w, bw) || !pixelLength(h, bh)) return {};
    box = " viewBox=\"0 0 " + bw + " " + bh + "\"";
  }
  return svg.substr(0, i) + "<svg" + kept + box + " width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\" preserveAspectRatio=\"none\"" + svg.substr(p);
}

ImageCache::ImageCache(SDL_Renderer* renderer, const ContentReader& content, LogSink log)
    : renderer_(renderer), content_(content), log_(std::move(log)) {
  SDL_RendererInfo info{};
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
    // Zero: no limit of the renderer's own.
    if (info.max_texture_width > 0) rendererMaxSide_ = std::min(rendererMaxSide_, info.max_texture_width);
    if (info.max_texture_height > 0) rendererMaxSide_ = std::min(rendererMaxSide_, info.max_texture_height);
    // In software, an opaque image in the window's own format copies as plain memory.
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    const Uint32 out = window ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
    if ((info.flags & SDL_RENDERER_SOFTWARE) && SDL_BYTESPERPIXEL(out) == 4 &&
        !SDL_ISPIXELFORMAT_ALPHA(out) &&
        std::find(info.texture_formats, info.texture_formats + info.num_texture_formats, out) !=
            info.texture_formats + info.num_texture_formats)
      opaqueFormat_ = out;
  }
  maxSide_ = rendererMaxSide_;
}

SDL_Texture* ImageCache::texture(SDL_Surface* s, bool opaque) {
  if (opaque && opaqueFormat_ != SDL_PIXELFORMAT_UNKNOWN && s->format->format != opaqueFormat_) {
    if (SDL_Surface* c = SDL_ConvertSurfaceFormat(s, opaqueFormat_, 0)) {
      SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, c);
      SDL_FreeSurface(c);
      if (t) return t;
    }
  }
  return SDL_CreateTextureFromSurface(renderer_, s);
}

void ImageCache::setMaxSide(int side) {
  maxSide_ = std::clamp(side, 1, rendererMaxSide_);
}

ImageCache::~ImageCache() {
  for (auto& [key, e] : textures_) SDL_DestroyTexture(e.image.texture);
  for (auto& [key, e] : prepared_) SDL_DestroyTexture(e.image.texture);
}

void ImageCache::dropTextures() {
  for (auto& [key, e] : textures_) destroy(e.image);
  textures_.clear();
  sources_.clear();
  askedTurns_.clear();
  for (auto& [key, e] : prepared_) destroy(e.image);
  prepared_.clear();
  askedPrepared_.clear();
}

ImageCache::Source& ImageCache::source(const std::string& path) {
  auto [it, fresh] = sources_.try_emplace(path);
  Source& src = it->second;
  if (!fresh) return src;
  src.vector = isSvg(path);
  std::optional<std::string> bytes = content_.read(path);
  if (!bytes) {
    fail(path, src, "cannot open the file");
    return src;
  }
  src.bytes = std::move(*bytes);
  // A vector image is only ever drawn at the sizes it shows at: a raster of its own size would be
  // memory held for nothing (a full-screen backdrop is 8 MB). One without a size of its own is not
  // handed to the loader, which does not free what it parsed of such a file.
  if (src.vector) {
    try {
      svgPixelSize(src.bytes, path);
    } catch (const ImageError& e) {
      const std::string what = e.what();
      fail(path, src, what.substr(std::min(what.size(), path.size() + 2)));
    }
    return src;
  }
  SDL_Surface* natural =
      IMG_Load_RW(SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size())), 1);
  if (!natural) {
    fail(path, src, std::string("cannot read the image (") + IMG_GetError() + ")");
    return src;
  }
  ++loads_;
  src.width = natural->w;
  src.height = natural->h;
  const bool opaque = allOpaque(natural);
  SDL_Texture* t = src.width > 0 && src.height > 0 ? texture(natural, opaque) : nullptr;
  std::shared_ptr<const Patches> patches = t && !opaque ? patchesOf(natural) : nullptr;
  released(natural->w, natural->h);
  SDL_FreeSurface(natural);
  if (!t) {
    fail(
        path, src,
        src.width > 0 ? std::string("cannot make a texture (") + SDL_GetError() + ")" : "the image is empty");
    return src;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  textures_[{path, 0, 0, 0}] = {{t, src.width, src.height, false, false, opaque, std::move(patches)}, frame_};
  src.madeOne = true;
  return src;
}

void ImageCache::fail(const std::string& path, Source& src, const std::string& why) {
  src.failed = true;
  src.bytes.clear();
  src.bytes.shrink_to_fit();
  if (log_) log_("Image " + path + ": " + why);
}

ImageCache::Image ImageCache::make(const Source& src, int w, int h, int flips, std::string& why) {
  SDL_Surface* s = nullptr;
  if (src.vector) {
    // The loader keeps the image's proportions with one scale, so a rounded size that has not quite
    // those proportions would leave a partly covered last row or column: a seam between tiles. Sized
    // to the pixel and told to stretch, the document fills w x h exactly.
    const std::string sized = svgSizedTo(src.bytes, w, h);
    const std::string& text = sized.empty() ? src.bytes : sized;
    // This loader leaves the stream to its caller.
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    // The loader rounds its scaled size up, so a rounding error adds an empty last row or column,
    // which would show as a seam between tiles. The image ends at w x h: cut there.
    if (s && (s->w > w || s->h > h)) {
      SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(0, std::min(w, s->w), std::min(h, s->h), 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
      if (cut) {
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(s, nullptr, cut, nullptr);
      }
      released(s->w, s->h);
      SDL_FreeSurface(s);
      s = cut;
    }
  } else {
    // Bitmaps are only ever mirrored: read again at their own size.
    s = IMG_Load_RW(SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size())), 1);
  }
  if (!s) {
    why = std::string("cannot read the image (") + IMG_GetError() + ")";
    return {};
  }
  ++loads_;
  if (flips) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    released(s->w, s->h);
    SDL_FreeSurface(s);
    if (!c) {
      why = std::string("cannot mirror the image (") + SDL_GetError() + ")";
      return {};
    }
    s = c;
    mirror(s, flips & 1, flips & 2);
  }
  const bool opaque = allOpaque(s);
  Image img{texture(s, opaque), s->w, s->h, (flips & 1) != 0, (flips & 2) != 0, opaque, nullptr};
  if (!opaque) img.patches = patchesOf(s);
  released(s->w, s->h);
  SDL_FreeSurface(s);
  if (!img.texture) {
    why = std::string("cannot make a texture (") + SDL_GetError() + ")";
    return {};
  }
  SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
  return img;
}

ImageCache::Entry* ImageCache::nearest(const std::string& path, int w, int h, int flips) {
  // The smallest unmirrored one, or one mirrored as asked, that covers the size, else the largest.
  Entry* best = nullptr;
  Entry* largest = nullptr;
  for (auto it = textures_.lower_bound({path, 0, 0, 0});
       it != textures_.end() && std::get<0>(it->first) == path; ++it) {
    if (std::get<3>(it->first) != 0 && std::get<3>(it->first) != flips) continue;
    Entry& e = it->second;
    if (!largest || e.image.width > largest->image.width) largest = &e;
    if (e.image.width >= w && e.image.height >= h && (!best || e.image.width < best->image.width)) best = &e;
  }
  return best ? best : largest;
}

ImageCache::Image ImageCache::image(const std::string& path, Vec2 pixels, bool flipX, bool flipY) {
  Source& src = source(path);
  if (src.failed) return {};
  const int flips = (flipX ? 1 : 0) | (flipY ? 2 : 0);
  int w = src.width, h = src.height;
  if (src.vector) {
    // Exact size, the longer side at most maxSide_.
    const double fit = std::min(
        1.0, static_cast<double>(maxSide_) / std::max({1.0f, std::abs(pixels.x), std::abs(pixels.y)}));
    w = std::clamp(static_cast<int>(std::lround(std::abs(pixels.x) * fit)), 1, maxSide_);
    h = std::clamp(static_cast<int>(std::lround(std::abs(pixels.y) * fit)), 1, maxSide_);
  }
  // A bitmap's own size is kept under 0 x 0, never freed; a vector image has no such raster.
  const bool natural = !src.vector && !flips;
  const Key key{path, natural ? 0 : w, natural ? 0 : h, flips};
  if (auto it = textures_.find(key); it != textures_.end()) return use(it->second);
  // With nothing at hand to stand in, the raster is made whatever the frame's budget.
  const bool standIn = nearest(path, w, h, flips) != nullptr;
  if (!standIn ? (++made_, true) : mayRasterise()) {
    dropStale();
    std::string why;
    if (Image img = make(src, w, h, flips, why)) {
      src.madeOne = true;
      textures_[key] = {img, frame_};
      return img;
    }
    // A vector image that never rasterised is unreadable (the file was read, its size was sane).
    if (!src.madeOne) {
      fail(path, src, why);
      return {};
    }
  }
  Entry* e = nearest(path, w, h, flips);
  return e ? use(*e) : Image{};
}

bool ImageCache::mayRasterise() {
  if (made_ >= kRasterisationsAlways && SDL_GetPerformanceCounter() >= deadline_) return false;
  ++made_;
  return true;
}

ImageCache::Image ImageCache::turn(const Image& base, int degrees) {
  const float rad = static_cast<float>(degrees) * kDeg2Rad, cs = std::cos(rad), sn = std::sin(rad);
  const float w = static_cast<float>(base.width), h = static_cast<float>(base.height);
  const int bw = static_cast<int>(std::ceil(std::abs(w * cs) + std::abs(h * sn))) + 2;
  const int bh = static_cast<int>(std::ceil(std::abs(w * sn) + std::abs(h * cs))) + 2;
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, bw, bh);
  if (!t) return {};
  SDL_Texture* before = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, t) != 0) {
    SDL_DestroyTexture(t);
    return {};
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  // Copy the texels as they are (no blending into the transparent target), turned about the centre.
  SDL_SetTextureBlendMode(base.texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(base.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(base.texture, 255);
  const float cx = static_cast<float>(bw) * 0.5f, cy = static_cast<float>(bh) * 0.5f;
  const float lx[4] = {-w / 2, w / 2, w / 2, -w / 2}, ly[4] = {-h / 2, -h / 2, h / 2, h / 2};
  const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
  SDL_Vertex vert[4];
  for (int i = 0; i < 4; ++i)
    vert[i] = {
        {cx + lx[i] * cs + ly[i] * sn, cy - lx[i] * sn + ly[i] * cs}, {255, 255, 255, 255}, {u[i], v[i]}};
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, base.texture, vert, 4, idx, 6);
  SDL_SetTextureBlendMode(base.texture, SDL_BLENDMODE_BLEND);
  SDL_SetRenderTarget(renderer_, before);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return {t, bw, bh, base.flipX, base.flipY, false, nullptr};
}

ImageCache::Image ImageCache::turned(const std::string& path, Vec2 pixels, bool flipX, bool flipY,
                                     int degrees) {
  degrees = ((degrees % 360) + 360) % 360;
  const Image base = image(path, pixels, flipX, flipY);
  // Only an exact, correctly mirrored base is worth turning.
  if (!base || base.width != std::max(1, static_cast<int>(std::lround(std::abs(pixels.x)))) ||
      base.height != std::max(1, static_cast<int>(std::lround(std::abs(pixels.y)))) || base.flipX != flipX ||
      base.flipY != flipY)
    return {};
  const int flips = (flipX ? 1 : 0) | (flipY ? 2 : 0);
  const Key key{path, base.width, base.height, flips | ((degrees + 1) << 2)};
  if (auto it = textures_.find(key); it != textures_.end()) return use(it->second);
  if (!askedAgain(askedTurns_, key, frame_) || !mayRasterise()) return {};
  dropStale();
  askedTurns_.erase(key);
  Image img = turn(base, degrees);
  if (img) textures_[key] = {img, frame_};
  return img;
}

ImageCache::Image ImageCache::prepared(const std::string& path, const Image& base, int x, int y, int w, int h,
                                       int width, int height, int alpha) {
  if (!base || width <= 0 || height <= 0 || width > maxSide_ || height > maxSide_ ||
      width * height > kMaxPreparedPixels)
    return {};
  const int flips = (base.flipX ? 1 : 0) | (base.flipY ? 2 : 0);
  const PreparedKey key{path, base.width, base.height, flips, x, y, w, h, width, height, alpha};
  if (auto it = prepared_.find(key); it != prepared_.end()) return use(it->second);
  if (!askedAgain(askedPrepared_, key, frame_) || !mayRasterise()) return {};
  dropStale();
  askedPrepared_.erase(key);
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!t) return {};
  SDL_Texture* before = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, t) != 0) {
    SDL_DestroyTexture(t);
    return {};
  }
  // The texels as they are, stretched, their alpha scaled: what a faded, stretched copy would blend.
  SDL_ScaleMode mode = SDL_ScaleModeLinear;
  SDL_GetTextureScaleMode(base.texture, &mode);
  SDL_SetTextureScaleMode(base.texture, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(base.texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(base.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(base.texture, static_cast<Uint8>(std::clamp(alpha, 0, 255)));
  const SDL_Rect part{x, y, w, h};
  SDL_RenderCopy(renderer_, base.texture, &part, nullptr);
  SDL_SetRenderTarget(renderer_, before);
  SDL_SetTextureScaleMode(base.texture, mode);
  SDL_SetTextureBlendMode(base.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(base.texture, 255);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  const Image img{t, width, height, base.flipX, base.flipY, base.opaque && alpha >= 255, nullptr};
  prepared_[key] = {img, frame_};
  return img;
}

void ImageCache::beginFrame() {
  made_ = 0;
  deadline_ =
      SDL_GetPerformanceCounter() +
      static_cast<Uint64>(kRasterSecondsPerFrame * static_cast<double>(SDL_GetPerformanceFrequency()));
}

void ImageCache::destroy(const Image& img) {
  SDL_DestroyTexture(img.texture);
  released(img.width, img.height);
}

void ImageCache::freeUnusedBefore(long long frame) {
  std::erase_if(prepared_, [this, frame](auto& p) {
    if (p.second.lastUsed >= frame) return false;
    destroy(p.second.image);
    return true;
  });
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A bitmap's own size stays: it is the stand-in of last resort.
    if (it->second.lastUsed < frame && std::get<1>(it->first) != 0) {
      destroy(it->second.image);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void ImageCache::dropStale() {
  if (staleBefore_ < 0) return;
  freeUnusedBefore(staleBefore_);
  staleBefore_ = -1;
  // Before the new scene's rasters, so that they do not come on top of what the last scene held.
  giveBackFreedMemory();
}

void ImageCache::giveBackFreedMemory() {
  // Pixel buffers are the largest blocks the game frees, and the allocator keeps what it got back for
  // later unless told: after a megabyte of them the memory goes back to the system.
  if (released_ < kGiveBackBytes) return;
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  released_ = 0;
}

void ImageCache::endFrame(int maxIdleFrames) {
  dropStale();
  ++frame_;
  giveBackFreedMemory();
  if (frame_ % 30 != 0) return;
  std::erase_if(askedTurns_, [this](const auto& p) { return p.second < frame_ - 2; });
  std::erase_if(askedPrepared_, [this](const auto& p) { return p.second < frame_ - 2; });
  freeUnusedBefore(frame_ - maxIdleFrames);
}

}  // namespace td
