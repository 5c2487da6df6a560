// Text with the real font (SDL_ttf): fonts by pixel size, rendered runs as textures in their colour (a
// copy with no tint is far cheaper in software) kept while they are in use, and a td::TextMetrics that
// measures with the same font.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/core/content_reader.h"
#include "platform/core/math.h"
#include "platform/render/draw_list.h"

typedef struct _TTF_Font TTF_Font;

namespace td {

/// The font the game ships, in its content.
inline constexpr const char* kContentFont = "fonts/DejaVuSans.ttf";

class FontSet {
 public:
  static constexpr int kMinSize = 1;
  static constexpr int kMaxSize = 512;

  /// Checks that the font opens; throws SdlError naming it. `name` names the font in messages,
  /// `bytes` are its file.
  FontSet(std::string name, std::shared_ptr<const std::string> bytes);
  /// The font file at `path` in `content`; throws SdlError naming `shown` when it is missing or bad.
  static std::shared_ptr<FontSet> load(const ContentReader& content, const std::string& path,
                                       const std::string& shown);
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  /// The font at `pixels` (em size), clamped to kMinSize..kMaxSize.
  TTF_Font* at(float pixels);
  const std::string& file() const { return file_; }
  /// Width in pixels of the widest line of `text` at `pixels`.
  float width(const std::string& text, float pixels);

 private:
  TTF_Font* open(int size) const;
  std::string file_;
  std::shared_ptr<const std::string> bytes_;
  std::map<int, TTF_Font*> fonts_;
};

/// Layout measures with the font that draws; it keeps the fonts open for as long as layout holds it.
class FontTextMetrics final : public TextMetrics {
 public:
  explicit FontTextMetrics(std::shared_ptr<FontSet> fonts) : fonts_(std::move(fonts)) {}
  float width(const std::string& text, float sizePx) const override { return fonts_->width(text, sizePx); }

 private:
  std::shared_ptr<FontSet> fonts_;
};

class TextCache {
 public:
  struct Run {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };
  TextCache(SDL_Renderer* renderer, FontSet& fonts) : renderer_(renderer), fonts_(fonts) {}
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  /// The run of `text` at `pixels` (output pixels) in `color` (its alpha is left to the copy); an empty
  /// run for empty text or a render failure.
  Run run(const std::string& text, float pixels, SDL_Color color = {255, 255, 255, 255});
  /// Ends a frame: frees runs not drawn for `maxIdleFrames` frames.
  void endFrame(int maxIdleFrames = 60);
  size_t runCount() const { return runs_.size(); }
  /// Forgets every run; they are rendered again as they are drawn (the renderer lost its textures).
  void dropTextures();

 private:
  struct Entry {
    Run run;
    long long lastUsed = 0;
  };
  SDL_Renderer* renderer_;
  FontSet& fonts_;
  using Key = std::tuple<std::string, int, Uint32>;  // text, pixel size, colour as 0xRRGGBB
  std::map<Key, Entry> runs_;
  long long frame_ = 0;
};

}  // namespace td
