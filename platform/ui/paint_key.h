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
  void clear() { words_.clear(); }
  bool operator==(const PaintKey& o) const { return words_ == o.words_; }

  void add(uint32_t v) { words_.push_back(v); }
  void add(bool v) { words_.push_back(v ? 1u : 0u); }
  void add(float v) { words_.push_back(std::bit_cast<uint32_t>(v)); }
  void add(const void* p) {
    const auto v = reinterpret_cast<std::uintptr_t>(p);
    words_.push_back(static_cast<uint32_t>(v));
    words_.push_back(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
  }
  void add(Vec2 v) {
    add(v.x);
    add(v.y);
  }
  void add(Color c) {
    add(c.r);
    add(c.g);
    add(c.b);
    add(c.a);
  }
  void add(const std::string& s) {
    add(static_cast<uint32_t>(s.size()));
    const size_t at = words_.size();
    words_.resize(at + (s.size() + 3) / 4, 0);
    if (!s.empty()) std::memcpy(&words_[at], s.data(), s.size());
  }
  void add(const Sprite& s) {
    // Names of the same image share one address.
    add(static_cast<const void*>(&s.image.str()));
    add(s.pivot);
    add(s.pixelsPerUnit);
    add(s.hasRect);
    add(s.rectX);
    add(s.rectY);
    add(s.rectW);
    add(s.rectH);
    add(s.imagePixels);
  }
  template <class E>
  requires std::is_enum_v<E>
  void add(E e) { add(static_cast<uint32_t>(e)); }

 private:
  std::vector<uint32_t> words_;
};

}  // namespace td
