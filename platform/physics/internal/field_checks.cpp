/*
 * Reads numbers, sizes and point lists from JSON into the checked field types and reports a bad
 * value through the LoadContext. Each reader tests the JSON type first, then the range or shape,
 * and converts with contentFloat last. The two outline types share readPoints for the form of the
 * list and leave the geometry to the polygon and chain checks.
 */
#include "platform/physics/internal/field_checks.h"

#include <nlohmann/json.hpp>

#include "platform/physics/internal/polygon_pieces.h"

namespace td {

using namespace physics_detail;

void FieldTraits<NonNegative>::read(const nlohmann::json& j, NonNegative& out, LoadContext& ctx) {
  // The type test must come first, because get<double>() throws on a value that is not a number.
  // Zero passes here, unlike in PositiveLength.
  if (!j.is_number() || j.get<double>() < 0)
    ctx.fail("expects a number of at least 0, got " + describeJson(j));
  out.value = contentFloat(j, ctx);
}

void FieldTraits<PositiveLength>::read(const nlohmann::json& j, PositiveLength& out, LoadContext& ctx) {
  if (!j.is_number() || j.get<double>() <= 0) ctx.fail("expects a number above 0, got " + describeJson(j));
  out.value = contentFloat(j, ctx);
}

void FieldTraits<PositiveSize>::read(const nlohmann::json& j, PositiveSize& out, LoadContext& ctx) {
  // The order matters: the size is known to be 2 before the elements are indexed, and both are
  // known to be numbers before they are compared.
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number() || j[0].get<double>() <= 0 ||
      j[1].get<double>() <= 0)
    ctx.fail("expects a size [width, height] above 0, got " + describeJson(j));
  out.value = {contentFloat(j[0], ctx), contentFloat(j[1], ctx)};
}

// Checks the form alone: an empty list passes here, and whether the points suffice is for the
// caller to decide.
static std::vector<Vec2> readPoints(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_array()) ctx.fail("expects a list of points [[x, y], ...], got " + describeJson(j));
  std::vector<Vec2> pts;
  for (const auto& e : j) {
    if (!e.is_array() || e.size() != 2 || !e[0].is_number() || !e[1].is_number())
      ctx.fail("expects a list of points [[x, y], ...], got " + describeJson(e) + " in it");
    pts.push_back({contentFloat(e[0], ctx), contentFloat(e[1], ctx)});
  }
  return pts;
}

void FieldTraits<PolygonPoints>::read(const nlohmann::json& j, PolygonPoints& out, LoadContext& ctx) {
  out.value = readPoints(j, ctx);
  if (std::string why = polygonProblem(out.value); !why.empty())
    ctx.fail("is not a usable outline: it " + why);
}

void FieldTraits<ChainPoints>::read(const nlohmann::json& j, ChainPoints& out, LoadContext& ctx) {
  out.value = readPoints(j, ctx);
  // The false asks for the rules of an open chain, whose ends are not joined.
  if (std::string why = chainProblem(out.value, false); !why.empty())
    ctx.fail("is not a usable edge chain: it " + why);
}

}  // namespace td
