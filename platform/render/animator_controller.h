// Animations as content: a controller file content/animations/<name>.json holds the clips, the states
// that play them, the parameters and the transitions between states.
//
//   {"default": "Idle",
//    "parameters": {"Clicked": "bool", "shop": "trigger"},          (optional: transitions declare them too)
//    "states": [{"name": "Idle"}, {"name": "Fly", "clip": "fly", "speed": 1}],
//    "clips": {"fly": {"length": 2, "loop": false,
//        "curves": [{"path": "", "property": "position", "keys": [[0, [0, 0, -10]], [2, [12, 0, -10]]]},
//                   {"path": "Panel", "property": "alpha", "component": "Image", "keys": [[0, 0], [0.3,
//                   1]]}],
//        "events": [{"time": 2, "op": "PanelShow"}, {"time": 1, "op": "Say", "arg": "hi"}]}},
//    "transitions": [{"from": "Idle", "to": "Fly", "trigger": "shop"},
//                    {"from": "Any", "to": "Down", "bool": "Clicked", "value": true},
//                    {"from": "Fly", "to": "Idle", "exitTime": 1}]}
//
// Curves drive a property of the animated object or of a descendant by path: "position" ([x, y] keeps
// z, or [x, y, z]), "scale" (a number for all axes, or [x, y(, z)]), "rotation" (z degrees, or
// [x, y, z]), "color" ([r, g, b(, a)]), "alpha", "fillAmount" (numbers) and "active" (true/false).
// Colour, alpha and fill reach the first component that has them, or the one named by "component".
// Keys are [time, value]; values between keys are linear ("active" switches at each key). A transition
// fires when all its conditions hold: its trigger is set (and is then used up), its bool has the value,
// and the state's normalised time has reached "exitTime" (1 = the clip's end).
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/core/system.h"

namespace td {

struct AnimationKey {
  float time = 0;
  float v[4] = {0, 0, 0, 0};
};

struct AnimationCurve {
  enum class Property { Position, Scale, Rotation, Color, Alpha, FillAmount, Active };
  std::string path;  // "" is the animated object itself
  Property property = Property::Position;
  std::string component;           // class whose colour or fill to drive; "" for the first that has one
  int width = 1;                   // values per key
  std::vector<AnimationKey> keys;  // by rising time

  /// The value at `t` (held before the first key and after the last).
  void sample(float t, float out[4]) const;
  /// The key whose value sample(t) holds (before the first key, after the last, or the only one);
  /// -1 between two keys or without keys.
  int heldKey(float t) const;
};

// Inline: the animator samples each of its curves every frame.
inline void AnimationCurve::sample(float t, float out[4]) const {
  const AnimationKey* k = keys.data();
  const size_t n = keys.size();
  if (n == 0) return;
  if (t <= k[0].time || n == 1) {
    std::copy(k[0].v, k[0].v + 4, out);
    return;
  }
  if (t >= k[n - 1].time) {
    std::copy(k[n - 1].v, k[n - 1].v + 4, out);
    return;
  }
  // Keys are few; the first key past t bounds the segment.
  size_t i = 1;
  while (k[i].time < t) ++i;
  const AnimationKey& a = k[i - 1];
  const AnimationKey& b = k[i];
  if (property == Property::Active || b.time <= a.time) {
    std::copy(a.v, a.v + 4, out);
    return;
  }
  const float f = (t - a.time) / (b.time - a.time);
  for (int c = 0; c < 4; ++c) out[c] = a.v[c] + (b.v[c] - a.v[c]) * f;
}

inline int AnimationCurve::heldKey(float t) const {
  const size_t n = keys.size();
  if (n == 0) return -1;
  if (n == 1 || t <= keys[0].time) return 0;
  if (t >= keys[n - 1].time) return static_cast<int>(n - 1);
  return -1;
}

struct AnimationEvent {
  float time = 0;
  std::string op;
  Value arg;
};

struct AnimationClip {
  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<AnimationCurve> curves;
  std::vector<AnimationEvent> events;  // by rising time
};

struct AnimatorState {
  std::string name;
  int clip = -1;  // -1: the state holds still
  float speed = 1;
};

struct AnimatorTransition {
  int from = -1;  // -1: from any state
  int to = 0;
  std::string trigger;
  std::string boolName;
  bool boolValue = true;
  float exitTime = -1;  // < 0: none
};

struct AnimatorController {
  enum class ParamKind { Bool, Trigger };
  std::string name;
  std::vector<AnimationClip> clips;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::map<std::string, ParamKind> parameters;
  int defaultState = 0;

  int stateIndex(const std::string& n) const;

  /// Builds a controller from its file's content; throws ContentError naming `file` and the part.
  static AnimatorController parse(const nlohmann::json& doc, const std::string& name,
                                  const std::string& file);
};

using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

/// An operation's argument as content writes it: a bool, a whole or real number or a string; null is
/// no argument. False for anything else.
bool valueFromJson(const nlohmann::json& j, Value& out);
/// Whether `arg` suits an operation taking `argKind` (OperationInfo::argKind).
bool argFits(const std::string& argKind, const Value& arg);

/// The world's controllers, each file read once.
class AnimationLibrary final : public System {
 public:
  static constexpr ServicePlace kPlace = ServicePlace::Library;
  explicit AnimationLibrary(World& world) : world_(world) {}
  /// content/animations/<name>.json; throws ContentError.
  AnimatorControllerRef get(const std::string& name);
  /// A controller given as content (tests, tools); replaces one of the same name.
  AnimatorControllerRef add(const std::string& name, const nlohmann::json& doc);

 private:
  World& world_;
  std::map<std::string, AnimatorControllerRef> cache_;
};

/// Content names the controller: "controller": "store_entrance".
template <>
struct FieldTraits<AnimatorControllerRef> {
  static void read(const nlohmann::json& j, AnimatorControllerRef& out, LoadContext& ctx);
};

}  // namespace td
