#include "platform/backend/sdl/image_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace td {

namespace {
// Size steps: step k rasterises at 2^(k/4) of the natural size.
constexpr int kStepsPerOctave = 4;

bool isSvg(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".svg";
}

SDL_Texture* toTexture(SDL_Renderer* r, SDL_Surface* s) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  SDL_FreeSurface(s);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}
}  // namespace

ImageCache::ImageCache(SDL_Renderer* renderer, std::string contentDir, LogSink log)
    : renderer_(renderer), contentDir_(std::move(contentDir)), log_(std::move(log)) {}

ImageCache::~ImageCache() {
  for (auto& [key, e] : textures_) SDL_DestroyTexture(e.texture);
}

ImageCache::Source& ImageCache::source(const std::string& path) {
  auto [it, fresh] = sources_.try_emplace(path);
  Source& src = it->second;
  if (!fresh) return src;
  auto fail = [&](const std::string& why) {
    src.failed = true;
    if (log_) log_("Image " + path + ": " + why);
  };
  const std::string file = contentDir_ + "/" + path;
  src.vector = isSvg(path);
  SDL_Surface* natural = nullptr;
  if (src.vector) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      fail("cannot open the file");
      return src;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    src.bytes = ss.str();
    natural = IMG_Load_RW(SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size())), 1);
  } else {
    natural = IMG_Load(file.c_str());
  }
  if (!natural) {
    fail(std::string("cannot read the image (") + IMG_GetError() + ")");
    return src;
  }
  src.width = natural->w;
  src.height = natural->h;
  ++loads_;
  if (src.width <= 0 || src.height <= 0) {
    SDL_FreeSurface(natural);
    fail("the image is empty");
    return src;
  }
  // The natural size is the first texture: bitmaps need no other, vectors often start there.
  const int step = 0;
  SDL_Texture* t = toTexture(renderer_, natural);
  if (!t) {
    fail(std::string("cannot make a texture (") + SDL_GetError() + ")");
    return src;
  }
  textures_[{path, step}] = {t, frame_};
  return src;
}

SDL_Texture* ImageCache::load(Source& src, int step) {
  const double factor = std::pow(2.0, static_cast<double>(step) / kStepsPerOctave);
  const int w = std::max(1, static_cast<int>(std::lround(src.width * factor)));
  const int h = std::max(1, static_cast<int>(std::lround(src.height * factor)));
  SDL_Surface* s = IMG_LoadSizedSVG_RW(SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size())), w, h);
  if (!s) return nullptr;
  ++loads_;
  return toTexture(renderer_, s);
}

SDL_Texture* ImageCache::texture(const std::string& path, Vec2 pixels) {
  Source& src = source(path);
  if (src.failed) return nullptr;
  int step = 0;
  if (src.vector) {
    const double need = std::max(std::abs(pixels.x) / src.width, std::abs(pixels.y) / src.height);
    const double limit = static_cast<double>(kMaxSide) / std::max(src.width, src.height);
    const double k = std::clamp(need, 1.0 / 64, std::max(limit, 1.0 / 64));
    step = static_cast<int>(std::ceil(std::log2(k) * kStepsPerOctave - 1e-6));
    // Never past the largest allowed side.
    while (step > 0 && std::pow(2.0, static_cast<double>(step) / kStepsPerOctave) > limit) --step;
  }
  auto it = textures_.find({path, step});
  if (it == textures_.end()) {
    SDL_Texture* t = load(src, step);
    if (!t) {
      // Keep drawing at the size we have rather than nothing.
      for (auto& [key, e] : textures_)
        if (key.first == path) {
          e.lastUsed = frame_;
          return e.texture;
        }
      return nullptr;
    }
    it = textures_.emplace(std::make_pair(path, step), Entry{t, frame_}).first;
  }
  it->second.lastUsed = frame_;
  return it->second.texture;
}

void ImageCache::endFrame(int maxIdleFrames) {
  ++frame_;
  if (frame_ % 30 != 0) return;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastUsed > maxIdleFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace td
