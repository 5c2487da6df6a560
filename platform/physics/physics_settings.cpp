/*
 * Turns a settings document into a checked PhysicsSettings value and answers questions about
 * layers from it. fromText parses the text and hands the document to fromJson, which starts from
 * the constructor's defaults, overwrites what the document mentions and throws at the first bad
 * value, so a caller gets a complete value or an exception. Layers are read before ignored pairs
 * because a pair may refer to a layer by its name.
 */
#include "platform/physics/physics_settings.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/reflection.h"

namespace td {

namespace {

[[noreturn]] void bad(const std::string& file, const std::string& key, const std::string& what) {
  throw ContentError(file + ": '" + key + "' " + what);
}

// A document built in code can hold NaN, which would slip through the stepLength range test
// because both of its comparisons are false; hence the finite test here.
double number(const nlohmann::json& j, const std::string& file, const std::string& key) {
  if (!j.is_number()) bad(file, key, "expects a number, got " + describeJson(j));
  const double d = j.get<double>();
  if (!std::isfinite(d)) bad(file, key, "expects a finite number, got " + describeJson(j));
  return d;
}

// Both bounds are allowed. The value is compared as long long before it is narrowed, so 4294967297
// is refused instead of wrapping to 1; 8.0 is refused too, since it is stored as a floating-point
// number.
int whole(const nlohmann::json& j, const std::string& file, const std::string& key, int lo, int hi) {
  if (!j.is_number_integer() || j.get<long long>() < lo || j.get<long long>() > hi)
    bad(file, key,
        "expects a whole number " + std::to_string(lo) + ".." + std::to_string(hi) + ", got " +
            describeJson(j));
  return j.get<int>();
}

}  // namespace

PhysicsSettings::PhysicsSettings() {
  layerNames[0] = "Default";
  collisionMask.fill(kAllLayers);
}

bool PhysicsSettings::collides(int a, int b) const {
  // Shifting a 32-bit mask by a negative amount or by 32 and more is undefined, so the range test
  // has to come first.
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return (collisionMask[static_cast<size_t>(a)] >> b) & 1u;
}

// Writes both halves of the matrix, so collides(a, b) and collides(b, a) agree: setCollides(2, 5,
// false) clears bit 5 of entry 2 and bit 2 of entry 5. An index out of range changes nothing.
void PhysicsSettings::setCollides(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
  const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
  if (collide) {
    collisionMask[ua] |= 1u << b;
    collisionMask[ub] |= 1u << a;
  } else {
    collisionMask[ua] &= ~(1u << b);
    collisionMask[ub] &= ~(1u << a);
  }
}

int PhysicsSettings::layerIndex(std::string_view name) const {
  // Unnamed layers hold an empty string, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (layerNames[static_cast<size_t>(i)] == name) return i;
  return -1;
}

int PhysicsSettings::layerNamed(std::string_view name) const {
  const int i = layerIndex(name);
  if (i < 0)
    throw ContentError("physics layer \"" + std::string(name) + "\" is not named in content/physics.json");
  return i;
}

PhysicsSettings PhysicsSettings::fromJson(const nlohmann::json& doc, const std::string& file) {
  PhysicsSettings s;
  if (!doc.is_object()) throw ContentError(file + ": expects an object {\"gravity\": ..., ...}");
  static const std::set<std::string> kKeys = {
      "notes", "gravity", "stepLength", "velocityIterations", "positionIterations", "layers", "ignoredPairs"};
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (!kKeys.count(it.key())) throw ContentError(file + ": unknown key '" + it.key() + "'");

  if (doc.contains("gravity")) {
    const auto& g = doc["gravity"];
    if (!g.is_array() || g.size() != 2 || !g[0].is_number() || !g[1].is_number())
      bad(file, "gravity", "expects [x, y], got " + describeJson(g));
    s.gravity = {static_cast<float>(number(g[0], file, "gravity")),
                 static_cast<float>(number(g[1], file, "gravity"))};
  }
  if (doc.contains("stepLength")) {
    s.stepLength = number(doc["stepLength"], file, "stepLength");
    if (s.stepLength < 0.001 || s.stepLength > 0.1)
      bad(file, "stepLength",
          "expects seconds between 0.001 and 0.1, got " + describeJson(doc["stepLength"]));
  }
  if (doc.contains("velocityIterations"))
    s.velocityIterations = whole(doc["velocityIterations"], file, "velocityIterations", 1, 100);
  if (doc.contains("positionIterations"))
    s.positionIterations = whole(doc["positionIterations"], file, "positionIterations", 1, 100);

  if (doc.contains("layers")) {
    const auto& layers = doc["layers"];
    if (!layers.is_object())
      bad(file, "layers", "expects {\"index\": \"name\", ...}, got " + describeJson(layers));
    // A layers object replaces the default names as a whole: unless it names layer 0, "Default" is
    // gone.
    s.layerNames.fill("");
    for (auto it = layers.begin(); it != layers.end(); ++it) {
      const std::string key = "layers." + it.key();
      size_t used = 0;
      int index = -1;
      try {
        // stoi stops at the first character it cannot use, so "3x" gives 3 with used = 1 against a
        // size of 2 and is refused. Text without a number, or one too large for int, throws and
        // leaves index at -1.
        index = std::stoi(it.key(), &used);
      } catch (...) {
        used = 0;
      }
      if (used != it.key().size() || index < 0 || index >= kLayerCount)
        bad(file, key, "is not a layer index 0..31");
      if (!it->is_string() || it->get<std::string>().empty()) bad(file, key, "expects a layer name");
      const std::string name = it->get<std::string>();
      if (s.layerIndex(name) >= 0) bad(file, key, "repeats the layer name \"" + name + "\"");
      s.layerNames[static_cast<size_t>(index)] = name;
    }
  }

  if (doc.contains("ignoredPairs")) {
    const auto& pairs = doc["ignoredPairs"];
    if (!pairs.is_array())
      bad(file, "ignoredPairs", "expects [[layer, layer], ...], got " + describeJson(pairs));
    for (size_t i = 0; i < pairs.size(); ++i) {
      const std::string key = "ignoredPairs[" + std::to_string(i) + "]";
      const auto& p = pairs[i];
      if (!p.is_array() || p.size() != 2) bad(file, key, "expects [layer, layer], got " + describeJson(p));
      int ends[2];
      for (size_t k = 0; k < 2; ++k) {
        // An end is a layer name or an index, and an index may point at an unnamed layer. [4, 4]
        // stops layer 4 from colliding with itself.
        if (p[k].is_string()) {
          ends[k] = s.layerIndex(p[k].get<std::string>());
          if (ends[k] < 0) bad(file, key, "names an unknown layer " + describeJson(p[k]));
        } else {
          ends[k] = whole(p[k], file, key, 0, kLayerCount - 1);
        }
      }
      s.setCollides(ends[0], ends[1], false);
    }
  }
  return s;
}

PhysicsSettings PhysicsSettings::fromText(const std::string& text, const std::string& shownName) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    // The library puts its own exception tag before the words "parse error"; the message shown
    // starts after that tag.
    const auto pos = what.find("parse error");
    throw ContentError(shownName + ": " + (pos == std::string::npos ? what : what.substr(pos)));
  }
  return fromJson(doc, shownName);
}

}  // namespace td
