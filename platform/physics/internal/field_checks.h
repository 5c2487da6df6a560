// Field types that check content values as they are read, so that a bad size or outline is reported
// with its file, object and field.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_fwd.h"

namespace td {

namespace physics_detail {
struct NonNegative {
  float value = 0;
};
struct PositiveLength {
  float value = 0;
};
struct PositiveSize {
  Vec2 value;
};
struct PolygonPoints {
  std::vector<Vec2> value;
};
struct ChainPoints {
  std::vector<Vec2> value;
};
}  // namespace physics_detail

template <>
struct FieldTraits<physics_detail::NonNegative> {
  static void read(const nlohmann::json& j, physics_detail::NonNegative& out, LoadContext& ctx);
};
template <>
struct FieldTraits<physics_detail::PositiveLength> {
  static void read(const nlohmann::json& j, physics_detail::PositiveLength& out, LoadContext& ctx);
};
template <>
struct FieldTraits<physics_detail::PositiveSize> {
  static void read(const nlohmann::json& j, physics_detail::PositiveSize& out, LoadContext& ctx);
};
template <>
struct FieldTraits<physics_detail::PolygonPoints> {
  static void read(const nlohmann::json& j, physics_detail::PolygonPoints& out, LoadContext& ctx);
};
template <>
struct FieldTraits<physics_detail::ChainPoints> {
  static void read(const nlohmann::json& j, physics_detail::ChainPoints& out, LoadContext& ctx);
};

}  // namespace td
