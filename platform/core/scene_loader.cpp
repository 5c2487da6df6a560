/*
 * Turns content JSON into object trees and reports bad content as a ContentError that carries the
 * file, object path and field. buildScene and buildTemplate each make one LoadContext, which
 * passes through buildObject, readComponents and readComponentFields down to the FieldTraits
 * readers; each level writes its place into it, so an error deep in a reader can say where it is.
 * References between objects cannot be resolved in a half-built tree, so they are queued with
 * defer and run from ctx.fixups once the objects exist. Scenes are then linked and activated,
 * while templates are marked as prototypes and stay out of the world.
 */
#include "platform/core/scene_loader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include "platform/core/world.h"

namespace td {

namespace {

std::string objectPrefix(const LoadContext& ctx) {
  std::string s = ctx.file + ": ";
  if (!ctx.objectPath.empty()) s += "object '" + ctx.objectPath + "': ";
  return s;
}

[[noreturn]] void failAt(const LoadContext& ctx, const std::string& what) {
  throw ContentError(objectPrefix(ctx) + what);
}

// defaultZ fills in z for a two-element array: 0 for positions and angles, 1 for scales, so that
// "scale": [2, 3] gives (2, 3, 1) and does not flatten the object. The closing ctx.fail always
// throws, which is why no return follows it.
Vec3 readVec3(const nlohmann::json& j, LoadContext& ctx, float defaultZ) {
  if (j.is_array() && (j.size() == 2 || j.size() == 3)) {
    for (auto& e : j)
      if (!e.is_number()) ctx.fail("expects numbers, got " + describeJson(j));
    return {contentFloat(j[0], ctx), contentFloat(j[1], ctx),
            j.size() == 3 ? contentFloat(j[2], ctx) : defaultZ};
  }
  ctx.fail("expects [x, y] or [x, y, z], got " + describeJson(j));
}

// A number too large for a double parses as an infinity, which prints as null.
std::string describeNumber(const nlohmann::json& j) {
  return std::isfinite(j.get<double>()) ? describeJson(j) : std::string("a number beyond any double");
}

// Paths in content are relative to the content folder and stay inside it.
bool staysInContent(const std::string& relPath) {
  // The test is on the text of the path alone, after "." and ".." are folded: "a/../b.json"
  // becomes "b.json" and passes, while "a/../../b.json" becomes "../b.json" and is refused. Rooted
  // paths need their own test, because they do not begin with ".." once normalised.
  const std::filesystem::path p(relPath);
  if (relPath.empty() || p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  const std::filesystem::path n = p.lexically_normal();
  return !n.empty() && *n.begin() != "..";
}

}  // namespace

bool isContentFloat(const nlohmann::json& j) {
  return j.is_number() &&
         std::fabs(j.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

float contentFloat(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.fail("expects a number, got " + describeJson(j));
  const double d = j.get<double>();
  // Checked before the cast, because converting a double outside float's range is undefined
  // behaviour in C++.
  if (!isContentFloat(j))
    ctx.fail("expects a number within the range of a float (at most 3.4e38 either way), got " +
             describeNumber(j));
  return static_cast<float>(d);
}

double contentDouble(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.fail("expects a number, got " + describeJson(j));
  if (!std::isfinite(j.get<double>())) ctx.fail("expects a finite number, got " + describeNumber(j));
  return j.get<double>();
}

long long contentWhole(const nlohmann::json& j, LoadContext& ctx, long long lo, long long hi) {
  if (!j.is_number()) ctx.fail("expects a number, got " + describeJson(j));
  auto outOfRange = [&]() {
    ctx.fail("expects a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
             describeNumber(j));
  };
  if (j.is_number_unsigned()) {
    const auto u = j.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(hi)) outOfRange();
    return static_cast<long long>(u);
  }
  if (j.is_number_integer()) {
    const auto v = j.get<long long>();
    if (v < lo || v > hi) outOfRange();
    return v;
  }
  // Reached only by numbers stored as floating point. An infinity skips the fraction test, so it
  // is reported as out of range. Writing the range test as a negated "inside" makes a NaN fail it
  // too. When hi is the largest long long, converting it to double rounds up to 2^63, so d <= hi
  // alone would admit 2^63 and the final cast would be undefined; the 9.2e18 bound stops that.
  const double d = j.get<double>();
  if (std::isfinite(d) && d != std::floor(d)) ctx.fail("expects a whole number, got " + describeJson(j));
  // 2^63 is the first double that long long cannot hold.
  if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || !(std::fabs(d) < 9.2e18))
    outOfRange();
  return static_cast<long long>(d);
}

std::string ContentError::oneLine(const std::string& message) {
  std::string out;
  out.reserve(message.size());
  for (char c : message) {
    // char may be signed, in which case UTF-8 bytes above 0x7f would compare as negative and be
    // escaped; as unsigned they pass through unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// ---- LoadContext and field readers ----

std::string describeJson(const nlohmann::json& j) {
  std::string s = j.dump();
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

void LoadContext::fail(const std::string& what) const {
  std::string s = objectPrefix(*this);
  if (!field.empty()) s += "field '" + field + "' ";
  throw ContentError(s + what);
}

// Reads the path against the template root when there is one, otherwise against the scene's
// top-level objects. Within a template "/" is the root and other paths start below it; in a scene
// the first segment names a top-level object, so "HUD/Score" looks for Score under HUD, and under
// the next HUD if the first has none. Meant for fixups: during the build the tree is incomplete
// and root is still unset.
Object* LoadContext::resolvePath(const std::string& path) const {
  if (path.empty()) return nullptr;
  if (path == ".") return self;
  if (root) {
    if (path == "/") return root;
    return root->findChild(path);
  }
  if (!sceneRoots) return nullptr;
  const size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (Object* r : *sceneRoots) {
    if (r->name() != first) continue;
    if (slash == std::string::npos) return r;
    if (Object* o = r->findChild(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

void LoadContext::defer(std::function<void(LoadContext&)> fn) {
  // Copies the present place in the content, since the context has moved on by the time the fixup
  // runs; putting it back makes errors and "." refer to the field that asked. The lambda keeps
  // this, so the context must stay at its address until the fixups have run. fn must not defer
  // again, as that would grow fixups while buildScene or buildTemplate is iterating over it.
  fixups.push_back([this, fn = std::move(fn), path = objectPath, comp = component, fld = field, me = self] {
    objectPath = path;
    component = comp;
    field = fld;
    self = me;
    fn(*this);
  });
}

void FieldTraits<Vec2>::read(const nlohmann::json& j, Vec2& out, LoadContext& ctx) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    ctx.fail("expects [x, y], got " + describeJson(j));
  out = {contentFloat(j[0], ctx), contentFloat(j[1], ctx)};
}

void FieldTraits<Vec3>::read(const nlohmann::json& j, Vec3& out, LoadContext& ctx) {
  out = readVec3(j, ctx, 0);
}

static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A string gives bytes divided by 255, so "#ff8000" becomes about (1, 0.502, 0) with alpha left at
// 1; array numbers are taken as they are, neither scaled nor clamped. Wrong lengths, digits or
// element types drop through to the one error at the end.
void FieldTraits<Color>::read(const nlohmann::json& j, Color& out, LoadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float ch[4] = {1, 1, 1, 1};
      bool ok = true;
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) ok = false;
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        out = {ch[0], ch[1], ch[2], ch[3]};
        return;
      }
    }
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    bool ok = true;
    for (auto& e : j) ok = ok && e.is_number();
    if (ok) {
      out = {contentFloat(j[0], ctx), contentFloat(j[1], ctx), contentFloat(j[2], ctx),
             j.size() == 4 ? contentFloat(j[3], ctx) : 1.0f};
      return;
    }
  }
  ctx.fail("expects a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got " + describeJson(j));
}

void FieldTraits<Handle<Object>>::read(const nlohmann::json& j, Handle<Object>& out, LoadContext& ctx) {
  if (j.is_null()) {
    out.reset();
    return;
  }
  if (!j.is_string()) ctx.fail("expects an object path, got " + describeJson(j));
  const std::string path = j.get<std::string>();
  // The path may name an object not built yet, so the lookup waits. out is captured by reference:
  // the component that owns the field must stay at its address until the fixups run. An empty path
  // resolves to null and clears the handle without an error.
  ctx.defer([&out, path](LoadContext& c) {
    Object* o = c.resolvePath(path);
    if (!o && !path.empty()) c.fail("refers to '" + path + "', which does not exist");
    out.reset(o);
  });
}

void readComponentRef(const nlohmann::json& j, LoadContext& ctx, const std::string& /*typeName*/,
                      std::function<bool(Object*)> assign) {
  if (j.is_null()) {
    assign(nullptr);
    return;
  }
  if (!j.is_string()) ctx.fail("expects an object path, got " + describeJson(j));
  const std::string path = j.get<std::string>();
  ctx.defer([assign = std::move(assign), path](LoadContext& c) {
    Object* o = c.resolvePath(path);
    if (!o && !path.empty()) c.fail("refers to '" + path + "', which does not exist");
    if (!assign(o)) c.fail("refers to '" + path + "', which has no component of the field's type");
  });
}

void FieldTraits<TemplateRef>::read(const nlohmann::json& j, TemplateRef& out, LoadContext& ctx) {
  if (j.is_null()) {
    out.reset();
    return;
  }
  if (!j.is_string()) ctx.fail("expects a template name, got " + describeJson(j));
  try {
    // Loaded at once, not deferred. A template with a field that names the template itself comes
    // back here while it is still loading, and World::loadTemplate throws; the catch adds this
    // field's place to that message.
    out.reset(&ctx.world.loadTemplate(j.get<std::string>()));
  } catch (const ContentError& e) {
    ctx.fail(std::string("names a template that cannot be loaded: ") + e.what());
  }
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::operation(std::string_view n) const {
  for (auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

// ---- files ----

nlohmann::json SceneLoader::readFile(World& world, const std::string& relPath) {
  const std::string shown = "content/" + relPath;
  const std::optional<std::string> bytes = world.content().read(relPath);
  if (!bytes) throw ContentError(shown + ": cannot open the file");
  try {
    return nlohmann::json::parse(*bytes);
  } catch (const nlohmann::json::exception& e) {
    // The library's message carries the line and column ("parse error at line 3, ..."), or says which
    // number overflowed; its "[json.exception...]" prefix is noise.
    std::string what = e.what();
    const auto pos = what.find("] ");
    throw ContentError(shown + ": " + (pos == std::string::npos ? what : what.substr(pos + 2)));
  }
}

std::vector<SceneEntry> SceneLoader::readBuildList(World& world) {
  const nlohmann::json doc = readFile(world, "build.json");
  LoadContext ctx(world, "content/build.json");
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    failAt(ctx, "expects {\"scenes\": [...]}");
  std::vector<SceneEntry> out;
  std::set<int> seen;
  std::set<std::string> names;
  for (size_t i = 0; i < doc["scenes"].size(); ++i) {
    const auto& s = doc["scenes"][i];
    const std::string where = "scene entry " + std::to_string(i);
    if (!s.is_object() || !s.contains("index") || !s["index"].is_number_integer() || !s.contains("name") ||
        !s["name"].is_string() || !s.contains("file") || !s["file"].is_string())
      failAt(ctx, where + " expects {\"index\": N, \"name\": \"...\", \"file\": \"...\"}");
    const auto& index = s["index"];
    // Compared in the wide type before get<int>, which would wrap: 4294967296 would become 0 and
    // pass for a real index. Unsigned and signed numbers need separate reads, since a huge
    // unsigned value read as long long could turn negative.
    if (index.is_number_unsigned() ? index.get<unsigned long long>() > INT_MAX
                                   : (index.get<long long>() < 0 || index.get<long long>() > INT_MAX))
      failAt(ctx, where + " has the build index " + index.dump() + ", not one from 0 to " +
                      std::to_string(INT_MAX));
    SceneEntry e{index.get<int>(), s["name"].get<std::string>(), s["file"].get<std::string>()};
    if (!staysInContent(e.file))
      failAt(ctx, where + " names the file \"" + e.file + "\", which is not inside the content folder");
    if (e.index < 0 || !seen.insert(e.index).second)
      failAt(ctx, where + " repeats or misuses build index " + std::to_string(e.index));
    if (!names.insert(e.name).second) failAt(ctx, where + " repeats the scene name \"" + e.name + "\"");
    out.push_back(std::move(e));
  }
  return out;
}

// ---- objects ----

void SceneLoader::readComponentFields(Component& c, const nlohmann::json& j, LoadContext& ctx) {
  const TypeInfo& ti = c.type();
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "type") continue;
    if (it.key() == "enabled") {
      if (!it->is_boolean()) failAt(ctx, "component '" + ti.name + "': \"enabled\" expects true or false");
      c.setEnabled(it->get<bool>());
      continue;
    }
    const FieldInfo* f = ti.field(it.key());
    if (!f) failAt(ctx, "component '" + ti.name + "' has no field '" + it.key() + "'");
    ctx.field = it.key();
    f->read(c, *it, ctx);
    ctx.field.clear();
  }
}

void SceneLoader::readComponents(Object& o, const nlohmann::json& list, LoadContext& ctx, bool onCopy) {
  if (!list.is_array()) failAt(ctx, "\"components\" expects an array");
  std::vector<const Component*> changed;
  for (const auto& cj : list) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
      failAt(ctx, "a component needs {\"type\": \"ClassName\", ...}");
    const std::string type = cj["type"].get<std::string>();
    const TypeInfo* ti = ctx.world.types().find(type);
    if (!ti) failAt(ctx, "unknown component class '" + type + "'");
    // On a template copy an entry changes the next component of its class that the copy already has.
    Component* c = nullptr;
    // On a copy that has two components of class A, a first A entry changes the first, a second A
    // entry the second, and a third attaches a new one. Newly attached components go into changed
    // as well, or the next entry of the class would alter them. Outside a copy each entry attaches
    // its own component.
    if (onCopy)
      for (auto& existing : o.components())
        if (&existing->type() == ti &&
            std::find(changed.begin(), changed.end(), existing.get()) == changed.end()) {
          c = existing.get();
          break;
        }
    if (!c) c = &o.attach(ti->make());
    changed.push_back(c);
    ctx.component = type;
    readComponentFields(*c, cj, ctx);
    ctx.component.clear();
  }
}

std::unique_ptr<Object> SceneLoader::buildObject(World& world, const nlohmann::json& j, LoadContext& ctx,
                                                 const std::string& parentPath) {
  static const std::set<std::string> kKeys = {"name",     "tag",   "layer",      "active",   "position",
                                              "rotation", "scale", "components", "children", "template"};
  if (!j.is_object()) {
    ctx.objectPath = parentPath;
    failAt(ctx, "expects an object description {\"name\": ...}, got " + describeJson(j));
  }
  std::unique_ptr<Object> o;
  std::string name;
  if (j.contains("name")) {
    if (!j["name"].is_string()) {
      ctx.objectPath = parentPath;
      failAt(ctx, "\"name\" expects a string");
    }
    name = j["name"].get<std::string>();
  }
  if (j.contains("template")) {
    if (!j["template"].is_string()) {
      ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
      failAt(ctx, "\"template\" expects a template name");
    }
    const std::string tname = j["template"].get<std::string>();
    Template* t = nullptr;
    try {
      t = &world.loadTemplate(tname);
    } catch (const ContentError& e) {
      ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
      failAt(ctx, "template '" + tname + "' cannot be loaded: " + e.what());
    }
    Remap remap;
    o = world.cloneTree(t->root(), remap);
    // References inside the copy point to the copy.
    std::function<void(Object&)> fix = [&](Object& x) {
      for (auto& c : x.components())
        for (auto& f : c->type().fields)
          if (f.remap) f.remap(*c, remap);
      for (auto& ch : x.children()) fix(*ch);
    };
    fix(*o);
    if (!name.empty()) o->setName(name);
  } else {
    if (name.empty()) {
      ctx.objectPath = parentPath;
      failAt(ctx, "an object needs a \"name\"");
    }
    o = std::make_unique<Object>(world, name);
  }
  const std::string path = parentPath.empty() ? o->name() : parentPath + "/" + o->name();
  ctx.objectPath = path;
  ctx.self = o.get();
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!kKeys.count(it.key())) failAt(ctx, "unknown key '" + it.key() + "'");

  ctx.field.clear();
  if (j.contains("tag")) {
    if (!j["tag"].is_string()) failAt(ctx, "\"tag\" expects a string");
    o->setTag(j["tag"].get<std::string>());
  }
  if (j.contains("layer")) {
    const auto& l = j["layer"];
    const bool inRange = l.is_number_unsigned()  ? l.get<unsigned long long>() <= 31
                         : l.is_number_integer() ? l.get<long long>() >= 0 && l.get<long long>() <= 31
                                                 : false;
    if (!inRange) failAt(ctx, "\"layer\" expects a whole number 0..31");
    o->setLayer(l.get<int>());
  }
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) failAt(ctx, "\"active\" expects true or false");
    // Written straight to the member: the object is not in the world yet, and World::activate
    // works out activeInHierarchy_ for the whole tree later.
    o->activeSelf_ = j["active"].get<bool>();
  }
  ctx.field = "position";
  if (j.contains("position")) o->transform().setLocalPosition(readVec3(j["position"], ctx, 0));
  ctx.field = "rotation";
  if (j.contains("rotation")) {
    const auto& r = j["rotation"];
    if (r.is_number())
      o->transform().setLocalRotation(Quat::aroundZ(contentFloat(r, ctx)));
    else {
      Vec3 e = readVec3(r, ctx, 0);
      o->transform().setLocalRotation(Quat::euler(e.x, e.y, e.z));
    }
  }
  ctx.field = "scale";
  if (j.contains("scale")) {
    const auto& s = j["scale"];
    if (s.is_number())
      o->transform().setLocalScale({contentFloat(s, ctx), contentFloat(s, ctx), 1});
    else
      o->transform().setLocalScale(readVec3(s, ctx, 1));
  }
  ctx.field.clear();
  // Components come before children because buildObject moves ctx.self and ctx.objectPath to each
  // child in turn; read afterwards, a "." in this object's components would resolve to a
  // descendant.
  if (j.contains("components")) readComponents(*o, j["components"], ctx, j.contains("template"));
  if (j.contains("children")) {
    if (!j["children"].is_array()) failAt(ctx, "\"children\" expects an array");
    for (const auto& cj : j["children"]) {
      auto child = buildObject(world, cj, ctx, path);
      child->parent_ = o.get();
      child->transform_.markStale();
      o->children_.push_back(std::move(child));
    }
  }
  ctx.objectPath = path;
  return o;
}

void SceneLoader::buildScene(World& world, const nlohmann::json& doc, const std::string& file) {
  LoadContext ctx(world, file);
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    failAt(ctx, "expects {\"objects\": [...]}");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects" && it.key() != "comment") failAt(ctx, "unknown key '" + it.key() + "'");
  std::vector<std::unique_ptr<Object>> roots;
  std::vector<Object*> rawRoots;
  ctx.sceneRoots = &rawRoots;
  for (const auto& oj : doc["objects"]) {
    roots.push_back(buildObject(world, oj, ctx, ""));
    rawRoots.push_back(roots.back().get());
  }
  // The order matters. Fixups wait until all roots exist, since an early object may refer to a
  // later one, and they run before link so that a bad reference throws while the world holds none
  // of this scene. Activation is last, so handlers find references resolved and the top-level
  // objects in place. rawRoots stays valid through the moves, which hand over ownership without
  // moving the objects.
  for (auto& f : ctx.fixups) f();
  for (auto& r : roots) world.link(std::move(r), nullptr);
  world.activate(rawRoots);
}

// World::destroy(Object*) ignores objects with this flag, and cloneTree does not copy it, so a
// game can destroy the copies but not the original.
void SceneLoader::markPrototype(Object& o) {
  o.prototype_ = true;
  for (auto& c : o.children()) markPrototype(*c);
}

std::unique_ptr<Template> SceneLoader::buildTemplate(World& world, const std::string& name,
                                                     const nlohmann::json& doc, const std::string& file) {
  LoadContext ctx(world, file);
  auto root = buildObject(world, doc, ctx, "");
  // Set after the build and before the fixups: from here resolvePath looks inside this tree, so a
  // template's paths cannot reach scene objects.
  ctx.root = root.get();
  for (auto& f : ctx.fixups) f();
  markPrototype(*root);
  return std::make_unique<Template>(name, std::move(root));
}

}  // namespace td
