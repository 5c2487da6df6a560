// PaintKey: what a graphic's painting reads, as the bits of each value in turn. While a node's words
// and its layout stay the same bit for bit, the interface draws the commands it painted last time
// again instead of painting anew.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/sprite.h"

namespace td {

class PaintKey {
 public:
  void clear() { used_ = 0; }
  bool operator==(const PaintKey& o) const {
    return used_ == o.used_ && (used_ == 0 || std::memcmp(words_.data(), o.words_.data(), used_ * 4) == 0);
  }

  void add(uint32_t v) { *grow(1) = v; }
  void add(bool v) { *grow(1) = v ? 1u : 0u; }
  void add(float v) { *grow(1) = bits(v); }
  void add(const void* p) {
    const auto v = static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    uint32_t* w = grow(2);
    w[0] = static_cast<uint32_t>(v);
    w[1] = static_cast<uint32_t>(v >> 32);
  }
  void add(Vec2 v) {
    uint32_t* w = grow(2);
    w[0] = bits(v.x);
    w[1] = bits(v.y);
  }
  void add(Color c) {
    uint32_t* w = grow(4);
    w[0] = bits(c.r);
    w[1] = bits(c.g);
    w[2] = bits(c.b);
    w[3] = bits(c.a);
  }
  void add(const std::string& s) {
    add(static_cast<uint32_t>(s.size()));
    const size_t n = (s.size() + 3) / 4;
    if (n == 0) return;
    uint32_t* w = grow(n);
    w[n - 1] = 0;
    std::memcpy(w, s.data(), s.size());
  }
  void add(const Sprite& s) {
    // Names of the same image share one address.
    add(static_cast<const void*>(&s.image.str()));
    uint32_t* w = grow(10);
    w[0] = bits(s.pivot.x);
    w[1] = bits(s.pivot.y);
    w[2] = bits(s.pixelsPerUnit);
    w[3] = s.hasRect ? 1u : 0u;
    w[4] = bits(s.rectX);
    w[5] = bits(s.rectY);
    w[6] = bits(s.rectW);
    w[7] = bits(s.rectH);
    w[8] = bits(s.imagePixels.x);
    w[9] = bits(s.imagePixels.y);
  }
  template <class E>
  requires std::is_enum_v<E>
  void add(E e) { add(static_cast<uint32_t>(e)); }

 private:
  static uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }
  // Room for n more words; the memory of longer keys is kept.
  uint32_t* grow(size_t n) {
    if (used_ + n > words_.size()) words_.resize(used_ + n);
    uint32_t* w = words_.data() + used_;
    used_ += n;
    return w;
  }
  std::vector<uint32_t> words_;
  size_t used_ = 0;
};

}  // namespace td
