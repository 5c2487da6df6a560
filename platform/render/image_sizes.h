// Pixel sizes of the images that sprites name, which a sprite's world size depends on. A backend
// installs a provider that asks its image loader; without one the sizes are read from the files
// themselves (the SVG root element's width, height and viewBox, or the PNG header).
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/content_reader.h"
#include "platform/core/math.h"
#include "platform/core/system.h"

namespace td {

class World;

/// An image that cannot be used; the message names the file and what is wrong, on one line.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ImageSizeProvider {
 public:
  virtual ~ImageSizeProvider() = default;
  /// Width and height in pixels of the image at `contentPath` (relative to the content folder);
  /// throws ImageError.
  virtual Vec2 pixelSize(const std::string& contentPath) = 0;
};

/// Reads the size from the file: PNG (IHDR) and SVG (width/height in px or unitless, else the viewBox).
class FileImageSizes final : public ImageSizeProvider {
 public:
  /// `content` outlives this (the world's own reader).
  explicit FileImageSizes(const ContentReader& content) : content_(&content) {}
  Vec2 pixelSize(const std::string& contentPath) override;

 private:
  const ContentReader* content_;
};

/// The size of an SVG document held in memory; `shown` names it in errors.
Vec2 svgPixelSize(const std::string& text, const std::string& shown);
/// The size of a PNG file's first bytes (at least the signature and the IHDR chunk).
Vec2 pngPixelSize(const std::string& bytes, const std::string& shown);

/// The world's image sizes, read once per path.
class ImageSizes final : public System {
 public:
  static constexpr ServicePlace kPlace = ServicePlace::Library;
  explicit ImageSizes(World& world);
  /// Throws ImageError for a missing or unreadable image.
  Vec2 size(const std::string& contentPath);
  /// Replaces the provider (a backend's loader); forgets what was read before.
  void setProvider(std::unique_ptr<ImageSizeProvider> p);

 private:
  std::unique_ptr<ImageSizeProvider> provider_;
  std::map<std::string, Vec2, std::less<>> cache_;
};

}  // namespace td
