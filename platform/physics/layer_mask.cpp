/*
 * Reads a layer mask from JSON, either as one integer holding the bits or as a list of names and
 * indices that each set a bit, with names looked up in the physics settings of the world being
 * loaded.
 */
#include "platform/physics/layer_mask.h"

#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/physics/physics_world.h"

namespace td {

void FieldTraits<LayerMask>::read(const nlohmann::json& j, LayerMask& out, LoadContext& ctx) {
  if (j.is_number_integer()) {
    const long long v = j.get<long long>();
    // Compared at 64 bits, before the narrowing below could drop high bits.
    if (v < 0 || v > static_cast<long long>(kAllLayers))
      ctx.fail("expects layer bits 0..4294967295, got " + describeJson(j));
    out.bits = static_cast<uint32_t>(v);
    return;
  }
  if (!j.is_array()) ctx.fail("expects layer bits or a list of layer names, got " + describeJson(j));
  uint32_t bits = 0;
  for (const auto& e : j) {
    int layer = -1;
    if (e.is_string()) {
      layer = ctx.world.service<PhysicsWorld>().settings().layerIndex(e.get<std::string>());
      if (layer < 0) ctx.fail("names an unknown layer " + describeJson(e));
    } else if (e.is_number_integer() && e.get<long long>() >= 0 && e.get<long long>() < kLayerCount) {
      layer = e.get<int>();
    } else {
      ctx.fail("expects layer names or indices 0..31, got " + describeJson(e));
    }
    // Repeats are harmless: [0, 3, 3] gives 9. An empty list leaves no layers.
    bits |= 1u << layer;
  }
  out.bits = bits;
}

}  // namespace td
