// A set of physics layers, as queries take it. Content writes it as a number (the bits) or as a list of
// layer names and indices, e.g. ["Character", "CharacterInBubble", 0].
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>

#include "platform/core/reflection.h"
#include "platform/physics/physics_settings.h"

namespace td {

struct LayerMask {
  uint32_t bits = kAllLayers;
  constexpr LayerMask() = default;
  constexpr explicit LayerMask(uint32_t b) : bits(b) {}
  constexpr bool contains(int layer) const {
    return layer >= 0 && layer < kLayerCount && ((bits >> layer) & 1u);
  }
  static constexpr LayerMask none() { return LayerMask(0); }
  static constexpr LayerMask only(int layer) {
    return LayerMask(layer >= 0 && layer < 32 ? 1u << layer : 0u);
  }
  constexpr LayerMask with(int layer) const { return LayerMask(bits | only(layer).bits); }
  constexpr bool operator==(const LayerMask&) const = default;
};

template <>
struct FieldTraits<LayerMask> {
  static void read(const nlohmann::json& j, LayerMask& out, LoadContext& ctx);
};

}  // namespace td
