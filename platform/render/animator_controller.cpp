/*
 * Turns a JSON description of animations into an AnimatorController and stops with a ContentError
 * naming the file and the place when a check fails. A field read from content asks the library by
 * name; the library answers from its cache, or reads the file and hands it to the parser. The
 * parser works through clips, states, the default state, parameters and transitions in that order,
 * because states refer to clips and transitions to states, and both references are stored as
 * indexes. Whether the events suit the animated object is checked later, by a deferred step that
 * looks at the object's components.
 */
#include "platform/render/animator_controller.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/scene_loader.h"
#include "platform/core/world.h"

namespace td {

namespace {

// Carries the label that opens each error, so the parsing helpers need only describe the spot. A
// failure reads like "content/animations/door.json: clip 'fly': curve 0: key 2: ..."; an empty
// part leaves out the middle piece.
struct Where {
  std::string file;
  // Callers rely on this not returning: they use the checked value right after the call without an
  // else branch, and the number reader in readValue ends on it without a return.
  [[noreturn]] void fail(const std::string& part, const std::string& what) const {
    throw ContentError(file + ": " + (part.empty() ? "" : part + ": ") + what);
  }
};

// Refuses unknown settings, so a misspelt optional key such as "lenght" stops the load instead of
// quietly leaving the default in place. Callers check that the value is an object first, since
// it.key() exists only for objects.
void onlyKeys(const nlohmann::json& j, std::initializer_list<const char*> keys, const Where& w,
              const std::string& part) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    std::string all;
    for (const char* k : keys) {
      known = known || it.key() == k;
      all += (all.empty() ? "" : ", ") + std::string(k);
    }
    if (!known) w.fail(part, "has no setting '" + it.key() + "' (" + all + ")");
  }
}

// The fallback is returned unchecked, so a caller can pass a value that content itself may not
// give, as parse does with -1 for "exitTime". A key that is present but null counts as a wrong
// type, not as absent.
float number(const nlohmann::json& j, const char* key, float fallback, const Where& w,
             const std::string& part) {
  if (!j.contains(key)) return fallback;
  const auto& v = j[key];
  if (!isContentFloat(v))
    w.fail(part, std::string("\"") + key + "\" expects a number, got " + describeJson(v));
  return v.get<float>();
}

// An optional key that is absent gives "", the same as one written as an empty string. Being
// required means only that the key is there: callers that can't take "" test for it themselves.
std::string text(const nlohmann::json& j, const char* key, const Where& w, const std::string& part,
                 bool required) {
  if (!j.contains(key)) {
    if (required) w.fail(part, std::string("needs \"") + key + "\"");
    return {};
  }
  if (!j[key].is_string())
    w.fail(part, std::string("\"") + key + "\" expects a string, got " + describeJson(j[key]));
  return j[key].get<std::string>();
}

Value argValue(const nlohmann::json& j, const Where& w, const std::string& part) {
  Value v;
  if (!valueFromJson(j, v))
    w.fail(part, "\"arg\" expects a bool, a number or a string, got " + describeJson(j));
  return v;
}

AnimationCurve::Property propertyOf(const std::string& s, const Where& w, const std::string& part) {
  using P = AnimationCurve::Property;
  // A new property needs an entry here, its name in the message below and a case in readValue,
  // which decides the shape of its keys.
  static const std::map<std::string, P> names = {{"position", P::Position}, {"scale", P::Scale},
                                                 {"rotation", P::Rotation}, {"color", P::Color},
                                                 {"alpha", P::Alpha},       {"fillAmount", P::FillAmount},
                                                 {"active", P::Active}};
  auto it = names.find(s);
  if (it == names.end())
    w.fail(part,
           "\"property\" '" + s + "' is none of position, scale, rotation, color, alpha, fillAmount, active");
  return it->second;
}

// The number of values a key holds, checked against what the property takes.
int readValue(const nlohmann::json& v, AnimationCurve::Property p, float out[4], const Where& w,
              const std::string& part) {
  using P = AnimationCurve::Property;
  // Writes only as many elements as the array holds, so [x, y] leaves out[2] and out[3] as the
  // caller set them. The returned count is what tells two values from three later on. The upper
  // bound must stay at 4 or less, the size of out.
  auto numbers = [&](size_t lo, size_t hi, const char* shape) {
    if (v.is_array() && v.size() >= lo && v.size() <= hi) {
      bool ok = true;
      for (auto& e : v) ok = ok && isContentFloat(e);
      if (ok) {
        for (size_t i = 0; i < v.size(); ++i) out[i] = v[i].get<float>();
        return static_cast<int>(v.size());
      }
    }
    w.fail(part, std::string("expects a value ") + shape + ", got " + describeJson(v));
  };
  switch (p) {
    case P::Position:
      return numbers(2, 3, "[x, y] or [x, y, z]");
    case P::Scale:
      // A single number fills all three axes and counts as three values, so a curve may mix 2 with
      // [1, 2, 3] but not with [1, 2].
      if (isContentFloat(v)) {
        out[0] = out[1] = out[2] = v.get<float>();
        return 3;
      }
      return numbers(2, 3, "s, [x, y] or [x, y, z]");
    case P::Rotation:
      if (isContentFloat(v)) {
        out[0] = v.get<float>();
        return 1;
      }
      return numbers(3, 3, "of z degrees or [x, y, z]");
    case P::Color:
      return numbers(3, 4, "[r, g, b] or [r, g, b, a]");
    case P::Alpha:
    case P::FillAmount:
      if (!isContentFloat(v)) w.fail(part, "expects a number, got " + describeJson(v));
      out[0] = v.get<float>();
      return 1;
    case P::Active:
      if (!v.is_boolean()) w.fail(part, "expects true or false, got " + describeJson(v));
      // Stored as 1 or 0 so that on/off keys share the float layout of the others; sample() takes
      // the earlier key's value between two keys instead of blending.
      out[0] = v.get<bool>() ? 1.0f : 0.0f;
      return 1;
  }
  return 1;
}

// Builds one clip, checking keys and events as it goes. The part label grows with each level
// (clip, curve, key), so an error points at the exact entry.
AnimationClip parseClip(const std::string& name, const nlohmann::json& j, const Where& w) {
  const std::string part = "clip '" + name + "'";
  if (!j.is_object()) w.fail(part, "expects {\"curves\": [...], ...}");
  onlyKeys(j, {"length", "loop", "curves", "events"}, w, part);
  AnimationClip c;
  c.name = name;
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) w.fail(part, "\"loop\" expects true or false");
    c.loop = j["loop"].get<bool>();
  }
  // Latest time seen in any key or event, used as the clip's length when content gives none. With
  // keys up to 0.3 and an event at 1, the length becomes 1, so the event lies within the clip.
  float last = 0;
  if (j.contains("curves")) {
    if (!j["curves"].is_array()) w.fail(part, "\"curves\" expects an array");
    for (size_t i = 0; i < j["curves"].size(); ++i) {
      const auto& cj = j["curves"][i];
      const std::string cp = part + ": curve " + std::to_string(i);
      if (!cj.is_object()) w.fail(cp, "expects {\"property\": ..., \"keys\": [...]}");
      onlyKeys(cj, {"path", "property", "component", "keys"}, w, cp);
      AnimationCurve cu;
      cu.path = text(cj, "path", w, cp, false);
      // "." is another way to write the animated object itself; from here on only "" stands for
      // it.
      if (cu.path == ".") cu.path.clear();
      cu.property = propertyOf(text(cj, "property", w, cp, true), w, cp);
      cu.component = text(cj, "component", w, cp, false);
      if (!cj.contains("keys") || !cj["keys"].is_array() || cj["keys"].empty())
        w.fail(cp, "needs \"keys\": [[time, value], ...] with at least one key");
      for (size_t k = 0; k < cj["keys"].size(); ++k) {
        const auto& kj = cj["keys"][k];
        const std::string kp = cp + ": key " + std::to_string(k);
        if (!kj.is_array() || kj.size() != 2 || !isContentFloat(kj[0]) || kj[0].get<double>() < 0)
          w.fail(kp, "expects [time, value] with a time of 0 or more, got " + describeJson(kj));
        AnimationKey key;
        key.time = kj[0].get<float>();
        const int n = readValue(kj[1], cu.property, key.v, w, kp);
        // The first key fixes how many values the curve holds, and later keys must match.
        // Otherwise a curve could blend a given z with one that was never written, for example
        // from [0, 0] to [1, 1, 5].
        if (k == 0)
          cu.width = n;
        else if (n != cu.width)
          w.fail(kp, "holds " + std::to_string(n) + " values where the first key holds " +
                         std::to_string(cu.width));
        // Keys are refused when out of order, not sorted, and sample() depends on that order.
        // Equal times are allowed and make a jump: with keys 0:0, 1:0, 1:5 and 2:5, sampling at 1
        // gives 0 and just after it gives 5.
        if (!cu.keys.empty() && key.time < cu.keys.back().time)
          w.fail(kp, "comes before the key ahead of it");
        cu.keys.push_back(key);
        last = std::max(last, key.time);
      }
      c.curves.push_back(std::move(cu));
    }
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) w.fail(part, "\"events\" expects an array");
    for (size_t i = 0; i < j["events"].size(); ++i) {
      const auto& ej = j["events"][i];
      const std::string ep = part + ": event " + std::to_string(i);
      if (!ej.is_object()) w.fail(ep, "expects {\"time\": seconds, \"op\": \"Name\"}");
      onlyKeys(ej, {"time", "op", "arg"}, w, ep);
      AnimationEvent e;
      e.time = number(ej, "time", 0, w, ep);
      if (e.time < 0) w.fail(ep, "\"time\" must not be negative");
      e.op = text(ej, "op", w, ep, true);
      if (e.op.empty()) w.fail(ep, "\"op\" is empty");
      // A null "arg" gives an empty Value, the same as leaving the key out.
      if (ej.contains("arg")) e.arg = argValue(ej["arg"], w, ep);
      last = std::max(last, e.time);
      c.events.push_back(std::move(e));
    }
    // Unlike keys, events may be written in any order. The sort is stable so that events at the
    // same time keep the order they have in the file.
    std::stable_sort(c.events.begin(), c.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  // A length given in content is taken as it stands, even when keys or events lie beyond it.
  c.length = number(j, "length", last, w, part);
  if (c.length < 0) w.fail(part, "\"length\" must not be negative");
  // Negative lengths are already refused, so this catches zero, for example a looping clip whose
  // only keys are at time 0: there would be no span to repeat.
  if (c.loop && !(c.length > 0)) w.fail(part, "loops but has no length");
  return c;
}

}  // namespace

// The number's JSON form decides the type: 3 becomes an int and 3.0 a float. A whole number such
// as 3000000000 doesn't fit an int and isn't turned into a float, so it is refused. On false, out
// is left untouched.
bool valueFromJson(const nlohmann::json& j, Value& out) {
  if (j.is_null())
    out = Value();
  else if (j.is_boolean())
    out = Value(j.get<bool>());
  else if (j.is_number_integer() && j.get<long long>() >= INT32_MIN && j.get<long long>() <= INT32_MAX)
    out = Value(j.get<int>());
  else if (j.is_number_float() && isContentFloat(j))
    out = Value(j.get<float>());
  else if (j.is_string())
    out = Value(j.get<std::string>());
  else
    return false;
  return true;
}

// An int suits a "float" operation, because content that writes 3 for a real number yields an int;
// a float doesn't suit "int". valueFromJson produces no object handle, so an argument written in
// content can't satisfy "object". Unknown kinds fit nothing.
bool argFits(const std::string& kind, const Value& arg) {
  if (kind.empty()) return arg.empty();
  if (kind == "bool") return std::holds_alternative<bool>(arg.v);
  if (kind == "int") return std::holds_alternative<int>(arg.v);
  if (kind == "float") return std::holds_alternative<float>(arg.v) || std::holds_alternative<int>(arg.v);
  if (kind == "string") return std::holds_alternative<std::string>(arg.v);
  if (kind == "object") return std::holds_alternative<Handle<Object>>(arg.v);
  return false;
}

// Gives -1 when no state has the name. In a transition's from field the same -1 means any state,
// so a caller must test the result before storing it there.
int AnimatorController::stateIndex(const std::string& n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

AnimatorController AnimatorController::parse(const nlohmann::json& doc, const std::string& name,
                                             const std::string& file) {
  const Where w{file};
  if (!doc.is_object()) w.fail("", "expects an object with \"states\"");
  onlyKeys(doc, {"default", "parameters", "states", "clips", "transitions"}, w, "");
  AnimatorController c;
  c.name = name;

  // Maps clip names to positions in c.clips. The index is recorded just before the clip is pushed,
  // so the current size is the place it will take.
  std::map<std::string, int> clipIndex;
  if (doc.contains("clips")) {
    if (!doc["clips"].is_object()) w.fail("", "\"clips\" expects an object of named clips");
    for (auto it = doc["clips"].begin(); it != doc["clips"].end(); ++it) {
      clipIndex[it.key()] = static_cast<int>(c.clips.size());
      c.clips.push_back(parseClip(it.key(), *it, w));
    }
  }

  if (!doc.contains("states") || !doc["states"].is_array() || doc["states"].empty())
    w.fail("", "needs \"states\": [{\"name\": ...}, ...] with at least one state");
  for (size_t i = 0; i < doc["states"].size(); ++i) {
    const auto& sj = doc["states"][i];
    const std::string part = "state " + std::to_string(i);
    if (!sj.is_object()) w.fail(part, "expects {\"name\": ..., \"clip\": ...}");
    onlyKeys(sj, {"name", "clip", "speed"}, w, part);
    AnimatorState s;
    s.name = text(sj, "name", w, part, true);
    // "Any" is reserved because a transition's "from" uses it for every state; a state of that
    // name could not be told apart from it.
    if (s.name.empty() || s.name == "Any") w.fail(part, "needs a name other than \"\" and \"Any\"");
    // stateIndex returns the first match, so a second state with the same name could never be
    // reached by name. The test comes before the push, or the state would find itself.
    if (c.stateIndex(s.name) >= 0) w.fail(part, "repeats the state name '" + s.name + "'");
    const std::string clip = text(sj, "clip", w, part, false);
    if (!clip.empty()) {
      auto it = clipIndex.find(clip);
      if (it == clipIndex.end()) w.fail(part, "plays clip '" + clip + "', which \"clips\" does not hold");
      s.clip = it->second;
    }
    s.speed = number(sj, "speed", 1, w, part);
    c.states.push_back(std::move(s));
  }
  // Without "default" the index stays 0, the first state listed, which exists because an empty
  // list was refused above.
  if (doc.contains("default")) {
    if (!doc["default"].is_string()) w.fail("", "\"default\" expects a state name");
    c.defaultState = c.stateIndex(doc["default"].get<std::string>());
    if (c.defaultState < 0)
      w.fail("", "\"default\" names no state: '" + doc["default"].get<std::string>() + "'");
  }

  // Records a parameter from the "parameters" block or from its first use in a transition.
  // Repeating it with the same kind is fine; if "shop" is declared a trigger, a transition with
  // "bool": "shop" fails.
  auto declare = [&](const std::string& p, ParamKind k, const std::string& part) {
    auto [it, fresh] = c.parameters.emplace(p, k);
    if (!fresh && it->second != k) w.fail(part, "uses '" + p + "' both as a bool and as a trigger");
  };
  if (doc.contains("parameters")) {
    if (!doc["parameters"].is_object())
      w.fail("", "\"parameters\" expects {\"name\": \"bool\" | \"trigger\"}");
    for (auto it = doc["parameters"].begin(); it != doc["parameters"].end(); ++it) {
      if (!it->is_string() || (*it != "bool" && *it != "trigger"))
        w.fail("parameter '" + it.key() + "'", "expects \"bool\" or \"trigger\", got " + describeJson(*it));
      declare(it.key(), *it == "bool" ? ParamKind::Bool : ParamKind::Trigger, "parameter '" + it.key() + "'");
    }
  }

  if (doc.contains("transitions")) {
    if (!doc["transitions"].is_array()) w.fail("", "\"transitions\" expects an array");
    for (size_t i = 0; i < doc["transitions"].size(); ++i) {
      const auto& tj = doc["transitions"][i];
      const std::string part = "transition " + std::to_string(i);
      if (!tj.is_object()) w.fail(part, "expects {\"from\": ..., \"to\": ..., conditions}");
      onlyKeys(tj, {"from", "to", "trigger", "bool", "value", "exitTime"}, w, part);
      AnimatorTransition t;
      const std::string from = text(tj, "from", w, part, true), to = text(tj, "to", w, part, true);
      t.from = from == "Any" ? -1 : c.stateIndex(from);
      // Both "Any" and an unknown name leave t.from at -1, so the name has to be compared again to
      // tell them apart. "to" needs no such case: no state can be called "Any", so it is refused
      // there.
      if (from != "Any" && t.from < 0) w.fail(part, "comes from '" + from + "', which is no state");
      t.to = c.stateIndex(to);
      if (t.to < 0) w.fail(part, "goes to '" + to + "', which is no state");
      t.trigger = text(tj, "trigger", w, part, false);
      t.boolName = text(tj, "bool", w, part, false);
      if (tj.contains("value")) {
        if (!tj["value"].is_boolean()) w.fail(part, "\"value\" expects true or false");
        if (t.boolName.empty()) w.fail(part, "has a \"value\" without a \"bool\"");
        t.boolValue = tj["value"].get<bool>();
      }
      t.exitTime = number(tj, "exitTime", -1, w, part);
      // A negative exitTime means there is none, so one written in content is refused instead of
      // passing for an absent condition.
      if (tj.contains("exitTime") && t.exitTime < 0) w.fail(part, "\"exitTime\" must not be negative");
      // With no trigger, bool or exit time, nothing would hold the transition back and it could
      // fire as soon as its state was entered.
      if (t.trigger.empty() && t.boolName.empty() && t.exitTime < 0)
        w.fail(part, "has no condition (trigger, bool or exitTime)");
      if (!t.trigger.empty()) declare(t.trigger, ParamKind::Trigger, part);
      if (!t.boolName.empty()) declare(t.boolName, ParamKind::Bool, part);
      c.transitions.push_back(std::move(t));
    }
  }
  // Transitions from any state are looked at first.
  std::stable_partition(c.transitions.begin(), c.transitions.end(),
                        [](const AnimatorTransition& t) { return t.from < 0; });
  return c;
}

// Hands out the cached controller when there is one, so objects naming the same animation share
// it.
AnimatorControllerRef AnimationLibrary::get(const std::string& name) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  // Keeps the path under content/animations. Inner slashes are allowed, so "shop/door" names a
  // file in a subfolder, while ".." is refused anywhere, even in "a..b". A cached name has already
  // returned above.
  if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos ||
      name.find('\\') != std::string::npos)
    throw ContentError("animation name '" + name + "' is not a plain name inside content/animations");
  const std::string rel = "animations/" + name + ".json";
  const nlohmann::json doc = SceneLoader::readFile(world_, rel);
  auto c = std::make_shared<const AnimatorController>(AnimatorController::parse(doc, name, "content/" + rel));
  // Stored only after reading and parsing succeed, so a failed load leaves no entry and the next
  // request tries the file again.
  cache_[name] = c;
  return c;
}

// Later calls to get with this name return this controller without touching a file. Holders of a
// replaced controller keep the old one through their shared pointer. If parsing throws, the
// earlier entry stays.
AnimatorControllerRef AnimationLibrary::add(const std::string& name, const nlohmann::json& doc) {
  auto c = std::make_shared<const AnimatorController>(AnimatorController::parse(doc, name, "<" + name + ">"));
  cache_[name] = c;
  return c;
}

void FieldTraits<AnimatorControllerRef>::read(const nlohmann::json& j, AnimatorControllerRef& out,
                                              LoadContext& ctx) {
  // Null clears the field and returns before the deferred check is queued, as there are no events
  // to compare.
  if (j.is_null()) {
    out.reset();
    return;
  }
  if (!j.is_string())
    ctx.fail("expects the name of an animation in content/animations, got " + describeJson(j));
  // Passes the library's error on through the load context, so the message covers both the field
  // being read and the fault in the animation file.
  try {
    out = ctx.world.service<AnimationLibrary>().get(j.get<std::string>());
  } catch (const ContentError& e) {
    ctx.fail(std::string("names an animation that cannot be used: ") + e.what());
  }
  // Once the object's components are all there, each event must name an operation one of them offers.
  ctx.defer([&out](LoadContext& c) {
    // The callback holds a reference to the field, not a copy, so the field must stay at the same
    // address until the deferred steps run.
    if (!out || !c.self) return;
    for (const AnimationClip& clip : out->clips)
      for (const AnimationEvent& e : clip.events) {
        const OperationInfo* op = nullptr;
        // The first component that offers the operation decides which argument kind is expected; a
        // later one with the same operation name isn't considered.
        for (auto& comp : c.self->components())
          if (!op) op = comp->type().operation(e.op);
        if (!op)
          c.fail("plays clip '" + clip.name + "' whose event calls '" + e.op + "', which no component of '" +
                 c.self->name() + "' offers");
        if (!argFits(op->argKind, e.arg))
          c.fail("plays clip '" + clip.name + "' whose event calls '" + e.op +
                 "' with an argument that does not suit it" +
                 (op->argKind.empty() ? " (it takes none)" : " (it takes a " + op->argKind + ")"));
      }
  });
}

}  // namespace td
