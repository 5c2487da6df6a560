#include "platform/render/draw_list.h"

namespace td {

float TextMetrics::width(const std::string& text, float sizePx) const {
  // Code points, not bytes: continuation bytes of UTF-8 carry no width of their own.
  int glyphs = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++glyphs;
  return static_cast<float>(glyphs) * kAdvance * sizePx;
}

}  // namespace td
