/*
 * Opens one font file at whole pixel sizes, measures text with it and turns text into textures
 * that are reused from frame to frame. A requested size is rounded, FontSet opens that size on
 * first use and keeps it, and TextCache renders with it and stores the texture by text, size and
 * colour. endFrame has to be called once per frame, as its counter is what ages the stored runs.
 */
#include "platform/backend/sdl/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/backend/sdl/sdl_error.h"

namespace td {

namespace {
// 17.6 gives 18; 0.2 rounds to 0 and is raised to 1. NaN and infinity are caught first, as lround
// has no defined result for them.
int pixelSize(float pixels) {
  if (!std::isfinite(pixels)) return FontSet::kMinSize;
  return std::clamp(static_cast<int>(std::lround(pixels)), FontSet::kMinSize, FontSet::kMaxSize);
}
}  // namespace

FontSet::FontSet(std::string name, std::shared_ptr<const std::string> bytes)
    : file_(std::move(name)), bytes_(std::move(bytes)) {
  if (TTF_Init() != 0) throw SdlError(std::string("cannot start the font library: ") + TTF_GetError());
  TTF_Font* f = open(32);
  // The destructor does not run when the constructor throws, so the library's count is given back
  // here.
  if (!f) TTF_Quit();
  if (!f)
    throw SdlError("font " + file_ + ": cannot open it (" + TTF_GetError() +
                   "; give another with --font FILE)");
  // Keeps the map from being empty, which the fallback in at() relies on.
  fonts_[32] = f;
}

FontSet::~FontSet() {
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
  TTF_Quit();  // counted: other font sets keep the library running
}

TTF_Font* FontSet::at(float pixels) {
  const int size = pixelSize(pixels);
  auto it = fonts_.find(size);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = open(size);
  // The smallest open size is returned but not stored under this one, so the next call tries to
  // open it again.
  if (!f) return fonts_.begin()->second;  // the file opened before; keep text visible
  fonts_[size] = f;
  return f;
}

std::shared_ptr<FontSet> FontSet::load(const ContentReader& content, const std::string& path,
                                       const std::string& shown) {
  std::optional<std::string> bytes = content.read(path);
  // A missing file becomes empty bytes, which open() refuses, so the constructor reports it under
  // the shown name.
  return std::make_shared<FontSet>(shown,
                                   std::make_shared<const std::string>(bytes ? std::move(*bytes) : ""));
}

TTF_Font* FontSet::open(int size) const {
  if (!bytes_ || bytes_->empty()) {
    TTF_SetError("the file is missing or empty");
    return nullptr;
  }
  // The font reads from its bytes while it is open; they live as long as this set.
  return TTF_OpenFontRW(SDL_RWFromConstMem(bytes_->data(), static_cast<int>(bytes_->size())), 1, size);
}

float FontSet::width(const std::string& text, float pixels) {
  TTF_Font* f = at(pixels);
  int widest = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    int w = 0, h = 0;
    if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    start = end + 1;
  }
  // Measured at whole pixel sizes; scale to the size asked for.
  const float asked = std::isfinite(pixels) ? pixels : 0;
  return static_cast<float>(widest) * (asked > 0 ? asked / static_cast<float>(pixelSize(pixels)) : 0);
}

// Destroying an SDL renderer frees its textures too, so the cache has to go before the renderer.
TextCache::~TextCache() {
  for (auto& [key, e] : runs_) SDL_DestroyTexture(e.run.texture);
}

void TextCache::dropTextures() {
  for (auto& [key, e] : runs_) SDL_DestroyTexture(e.run.texture);
  runs_.clear();
}

TextCache::Run TextCache::run(const std::string& text, float pixels, SDL_Color color) {
  if (text.empty() || !(pixels > 0)) return {};
  const int size = pixelSize(pixels);
  // 17.6 and 18.2 both become 18 and share a texture. Alpha is left out, so fading text is not
  // rendered again.
  const Key key{text, size, (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b};
  if (auto it = runs_.find(key); it != runs_.end()) {
    it->second.lastUsed = frame_;
    return it->second.run;
  }
  // Blended_Wrapped with no width limit breaks at newlines only.
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(fonts_.at(static_cast<float>(size)), text.c_str(),
                                                  SDL_Color{color.r, color.g, color.b, 255}, 0);
  if (!s) return {};
  Run r;
  r.width = s->w;
  r.height = s->h;
  r.texture = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (!r.texture) return {};
  SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
  // The cache still owns the texture: the caller's copy is valid until endFrame or dropTextures
  // frees it.
  runs_[key] = {r, frame_};
  return r;
}

void TextCache::endFrame(int maxIdleFrames) {
  ++frame_;
  // With 60 idle frames allowed, a run last used at frame 10 survives the sweep at 60 (50 idle)
  // and goes at 90 (80 idle).
  if (frame_ % 30 != 0) return;
  for (auto it = runs_.begin(); it != runs_.end();) {
    if (frame_ - it->second.lastUsed > maxIdleFrames) {
      SDL_DestroyTexture(it->second.run.texture);
      it = runs_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace td
