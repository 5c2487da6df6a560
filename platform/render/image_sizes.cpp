/*
 * Finds an image's pixel size and remembers it per path. A lookup that misses the cache asks the
 * provider; the file-based one reads the content, picks PNG or SVG, and parses just enough of the
 * header or root element to learn the size. Failures travel as ImageError, and because a size is
 * cached after it passes the checks, a failed path is tried again on the next request.
 */
#include "platform/render/image_sizes.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/core/world.h"

namespace td {

namespace {

// Being noreturn, it lets callers use a value right after a failed check and end a function
// without a return.
[[noreturn]] void bad(const std::string& shown, const std::string& what) {
  throw ImageError(shown + ": " + what);
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Parses a number at the front of `s` (after spaces); returns the rest through `rest`.
std::optional<double> leadingNumber(std::string_view s, std::string_view& rest) {
  size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  size_t start = i;
  if (i < s.size() && s[i] == '+') start = ++i;  // from_chars takes no plus sign
  double v = 0;
  auto r = std::from_chars(s.data() + start, s.data() + s.size(), v);
  // from_chars reports overflow as an error but accepts "inf" and "nan", which the finite check
  // turns away.
  if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  // The offset counts from the front of `s`, so skipped spaces and a plus sign are consumed too.
  rest = s.substr(static_cast<size_t>(r.ptr - s.data()));
  return v;
}

// A length attribute: a number alone or in "px"; other units have no pixel size of their own.
std::optional<double> pixelLength(const std::string& name, const std::string& value,
                                  const std::string& shown) {
  std::string_view rest;
  auto v = leadingNumber(value, rest);
  if (!v) bad(shown, name + " \"" + value + "\" is not a number");
  while (!rest.empty() && isSpace(rest.back())) rest.remove_suffix(1);
  // Spaces are trimmed at the end but not before the unit: "12px" and "12 " pass, while "12 px",
  // "2em" and "50%" fail.
  if (!rest.empty() && rest != "px") bad(shown, name + " \"" + value + "\" is not in pixels");
  if (!(*v > 0)) bad(shown, name + " \"" + value + "\" is not positive");
  return v;
}

struct ViewBox {
  double w, h;
};

ViewBox viewBox(const std::string& value, const std::string& shown) {
  std::vector<double> n;
  std::string_view s = value;
  while (true) {
    while (!s.empty() && (isSpace(s.front()) || s.front() == ',')) s.remove_prefix(1);
    if (s.empty()) break;
    std::string_view rest;
    auto v = leadingNumber(s, rest);
    // A rest as long as `s` would mean nothing was consumed, and the loop would never end.
    if (!v || rest.size() == s.size()) bad(shown, "viewBox \"" + value + "\" is not four numbers");
    n.push_back(*v);
    s = rest;
  }
  if (n.size() != 4) bad(shown, "viewBox \"" + value + "\" is not four numbers");
  // The first two numbers, the box's origin, must parse but do not affect the size.
  if (!(n[2] > 0) || !(n[3] > 0)) bad(shown, "viewBox \"" + value + "\" has no positive width and height");
  return {n[2], n[3]};
}

}  // namespace

Vec2 svgPixelSize(const std::string& text, const std::string& shown) {
  size_t i = 0;
  const size_t n = text.size();
  // Skips a UTF-8 byte order mark, which would otherwise hide the first tag.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  // Prolog: the XML declaration, comments, processing instructions and a document type.
  while (true) {
    while (i < n && isSpace(text[i])) ++i;
    if (i >= n) bad(shown, "has no <svg> element");
    if (text.compare(i, 4, "<!--") == 0) {
      size_t e = text.find("-->", i + 4);
      if (e == std::string::npos) bad(shown, "has an unclosed comment");
      i = e + 3;
    } else if (text.compare(i, 2, "<?") == 0) {
      size_t e = text.find("?>", i + 2);
      if (e == std::string::npos) bad(shown, "has an unclosed <? ... ?>");
      i = e + 2;
    } else if (text.compare(i, 9, "<!DOCTYPE") == 0) {
      // A document type may hold an internal subset in brackets.
      size_t depth = 0, j = i + 9;
      // A '>' inside the brackets closes a declaration of the subset, so the document type ends at
      // the first '>' at depth 0.
      for (; j < n; ++j) {
        if (text[j] == '[')
          ++depth;
        else if (text[j] == ']' && depth > 0)
          --depth;
        else if (text[j] == '>' && depth == 0)
          break;
      }
      if (j >= n) bad(shown, "has an unclosed <!DOCTYPE>");
      i = j + 1;
    } else {
      break;
    }
  }
  // The character after "<svg" must end the tag's name, so a longer name such as "<svgx" is
  // refused.
  if (text.compare(i, 4, "<svg") != 0 || i + 4 >= n ||
      !(isSpace(text[i + 4]) || text[i + 4] == '>' || text[i + 4] == '/'))
    bad(shown, "does not start with an <svg> element");
  i += 4;

  std::optional<std::string> width, height, box;
  while (true) {
    while (i < n && isSpace(text[i])) ++i;
    if (i >= n) bad(shown, "has an unclosed <svg> element");
    // Stopping at the end of the root tag keeps the width and height of inner elements out of the
    // result.
    if (text[i] == '>' || text.compare(i, 2, "/>") == 0) break;
    size_t start = i;
    while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' || text[i] == ':' ||
                     text[i] == '-' || text[i] == '.'))
      ++i;
    // Also guarantees progress: past this check each round consumes at least one character.
    if (i == start) bad(shown, "has a malformed attribute in its <svg> element");
    const std::string name = text.substr(start, i - start);
    while (i < n && isSpace(text[i])) ++i;
    if (i >= n || text[i] != '=') bad(shown, "attribute '" + name + "' of <svg> has no value");
    ++i;
    while (i < n && isSpace(text[i])) ++i;
    if (i >= n || (text[i] != '"' && text[i] != '\''))
      bad(shown, "attribute '" + name + "' of <svg> is not quoted");
    // The value ends at the same kind of quote that opened it, so the other kind may appear
    // inside.
    const char q = text[i++];
    size_t e = text.find(q, i);
    if (e == std::string::npos) bad(shown, "attribute '" + name + "' of <svg> is not closed");
    std::string value = text.substr(i, e - i);
    i = e + 1;
    // Names must match exactly, case included; other attributes are parsed only to step over them,
    // and a repeated one overwrites the earlier value.
    if (name == "width")
      width = value;
    else if (name == "height")
      height = value;
    else if (name == "viewBox")
      box = value;
  }

  std::optional<ViewBox> vb;
  // Checked even when width and height are both given, so a malformed viewBox fails the image
  // regardless.
  if (box) vb = viewBox(*box, shown);
  std::optional<double> w, h;
  if (width) w = pixelLength("width", *width, shown);
  if (height) h = pixelLength("height", *height, shown);
  if (!w && !h && !vb) bad(shown, "has no width, height or viewBox");
  // A missing side follows the view box's shape.
  if (!w) w = vb ? (h ? *h * vb->w / vb->h : vb->w) : *h;
  // Relies on `w` being set by the line above. Width 100 with viewBox "0 0 64 32" gives 100 * 32 /
  // 64 = 50; without a view box the one given side makes a square.
  if (!h) h = vb ? *w * vb->h / vb->w : *w;
  return {static_cast<float>(*w), static_cast<float>(*h)};
}

Vec2 pngPixelSize(const std::string& b, const std::string& shown) {
  static const char kSig[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  if (b.size() < 8 || b.compare(0, 8, std::string(kSig, 8)) != 0) bad(shown, "is not a PNG file");
  // 24 bytes cover the signature (8), the chunk's length and type (4 + 4), and the width and
  // height (4 + 4).
  if (b.size() < 24) bad(shown, "is cut short before its PNG header");
  auto u32 = [&](size_t at) {
    // PNG stores integers with the high byte first. Going through unsigned char stops a byte of
    // 0x80 or more from being sign-extended over the higher bits.
    return (static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
  };
  if (u32(8) != 13 || b.compare(12, 4, "IHDR") != 0) bad(shown, "has no PNG header (IHDR) where it belongs");
  const uint32_t w = u32(16), h = u32(20);
  // The format's own limit is 2^31 - 1; anything near it is no sprite.
  if (w == 0 || h == 0 || w > (1u << 31) - 1 || h > (1u << 31) - 1)
    bad(shown, "has a PNG size of zero or out of range");
  return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 FileImageSizes::pixelSize(const std::string& path) {
  const std::string shown = "content/" + path;
  if (path.empty()) throw ImageError("an image path is empty");
  const std::optional<std::string> read = content_->read(path);
  if (!read) bad(shown, "cannot open the file");
  const std::string& bytes = *read;
  // The bytes decide before the name does, so a PNG saved under an .svg name is still read as a
  // PNG.
  if (bytes.size() >= 8 && bytes.compare(0, 4, "\x89PNG") == 0) return pngPixelSize(bytes, shown);
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0) return svgPixelSize(bytes, shown);
  // Reached when the content did not look like a PNG, so this call serves to raise the
  // PNG-specific error.
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0) return pngPixelSize(bytes, shown);
  bad(shown, "is neither an SVG nor a PNG image");
}

ImageSizes::ImageSizes(World& world) : provider_(std::make_unique<FileImageSizes>(world.content())) {}

Vec2 ImageSizes::size(const std::string& path) {
  if (auto it = cache_.find(path); it != cache_.end()) return it->second;
  const Vec2 s = provider_->pixelSize(path);
  // Repeated here because an installed provider need not make the file reader's checks. The
  // negated comparisons also catch NaN.
  if (!(s.x > 0) || !(s.y > 0) || !std::isfinite(s.x) || !std::isfinite(s.y))
    throw ImageError("content/" + path + ": the image has no positive size");
  cache_.emplace(path, s);
  return s;
}

void ImageSizes::setProvider(std::unique_ptr<ImageSizeProvider> p) {
  // Ignoring null keeps `provider_` usable at all times, which size() depends on.
  if (!p) return;
  provider_ = std::move(p);
  cache_.clear();
}

}  // namespace td
