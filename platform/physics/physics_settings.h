// Settings of the simulation: gravity, step, solver iterations, layer names and which layers collide.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace td {

inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

struct PhysicsSettings {
  Vec2 gravity{0, -9.81f};
  double stepLength = 0.02;
  int velocityIterations = 8;
  int positionIterations = 3;
  std::array<std::string, kLayerCount> layerNames;  // "" for a layer without a name; 0 is "Default"
  std::array<uint32_t, kLayerCount>
      collisionMask;  // bit b of entry a: layers a and b collide (kept symmetric)

  /// Everything collides with everything.
  PhysicsSettings();

  bool collides(int a, int b) const;
  void setCollides(int a, int b, bool collide);
  /// The layer with this name, -1 when there is none.
  int layerIndex(std::string_view name) const;
  /// The layer with this name; throws a ContentError naming the layer and physics.json when there is none.
  int layerNamed(std::string_view name) const;

  /// Reads the settings document; a bad value throws a ContentError that names `file` and the key.
  static PhysicsSettings fromJson(const nlohmann::json& doc, const std::string& file);
  /// From the text of a settings file; bad JSON or a bad value throws a ContentError naming `shownName`.
  static PhysicsSettings fromText(const std::string& text, const std::string& shownName);
};

}  // namespace td
