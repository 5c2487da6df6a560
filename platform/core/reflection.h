// Reflection of component classes: their editor fields and public operations, declared once per class.
//
// Scene files set fields by name; buttons, animation events and delayed calls call operations by name.
//
//   class Spinner : public td::Behaviour {
//     TD_COMPONENT(Spinner)
//    public:
//     float Speed = 90;
//     void Reverse() { Speed = -Speed; }
//   };
//   void Spinner::reflect(td::Reflect<Spinner>& r) { r.field("Speed", &Spinner::Speed).op("Reverse",
//   &Spinner::Reverse); } TD_DEFINE_COMPONENT(Spinner)
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace td {

class Object;
class World;
class Template;

/// A content file that cannot be used; the message names the file, the object and the field. It is
/// one line: control characters that names from the file may carry are shown escaped ("\n").
class ContentError : public std::runtime_error {
 public:
  explicit ContentError(const std::string& message) : std::runtime_error(oneLine(message)) {}

 private:
  static std::string oneLine(const std::string& message);
};

/// The argument of an operation called by name.
struct Value {
  std::variant<std::monostate, bool, int, float, std::string, Handle<Object>> v;
  Value() = default;
  Value(bool b) : v(b) {}
  Value(int i) : v(i) {}
  Value(float f) : v(f) {}
  Value(std::string s) : v(std::move(s)) {}
  Value(const char* s) : v(std::string(s)) {}
  Value(Object* o) : v(Handle<Object>(o)) {}
  bool empty() const { return v.index() == 0; }
};

/// Maps originals to copies while a template or object tree is copied.
struct Remap {
  std::unordered_map<const Tracked*, Tracked*> map;
  template <class T>
  T* find(T* p) const {
    if (!p) return nullptr;
    auto it = map.find(static_cast<const Tracked*>(p));
    return it == map.end() ? p : static_cast<T*>(it->second);
  }
};

/// State of one content file being read.
class LoadContext {
 public:
  LoadContext(World& w, std::string fileName) : world(w), file(std::move(fileName)) {}
  World& world;
  std::string file;        // as shown in messages, e.g. "content/scenes/level_1.json"
  std::string objectPath;  // the object being read
  std::string component;   // the component being read
  std::string field;       // the field being read
  Object* self = nullptr;  // the object that carries the component being read
  Object* root = nullptr;  // template root; paths are relative to it
  const std::vector<Object*>* sceneRoots = nullptr;  // scene files: paths start at these
  std::vector<std::function<void()>> fixups;         // reference resolution, after all objects exist

  /// Throws a ContentError "<file>: object '<path>': field '<field>' <what>".
  [[noreturn]] void fail(const std::string& what) const;
  /// "." is the object being read, "" nothing, otherwise a "a/b/c" path from the file's top level.
  Object* resolvePath(const std::string& path) const;
  /// Runs `fn` once every object of the file exists; the context's names are kept for its messages.
  void defer(std::function<void(LoadContext&)> fn);
};

std::string describeJson(const nlohmann::json& j);

/// Whether `j` is a number that a float holds: finite, at most FLT_MAX either way.
bool isContentFloat(const nlohmann::json& j);
/// A number from content as a float: finite and within the range of a float, else ctx.fail.
float contentFloat(const nlohmann::json& j, LoadContext& ctx);
/// A number from content as a double: finite, else ctx.fail.
double contentDouble(const nlohmann::json& j, LoadContext& ctx);
/// A whole number from content from `lo` to `hi`, else ctx.fail.
long long contentWhole(const nlohmann::json& j, LoadContext& ctx, long long lo, long long hi);

/// How a field type is read from content and remapped when copied. Specialise for new types.
template <class T, class Enable = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
  static void read(const nlohmann::json& j, bool& out, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.fail("expects true or false, got " + describeJson(j));
    out = j.get<bool>();
  }
};
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void read(const nlohmann::json& j, T& out, LoadContext& ctx) {
    if constexpr (std::is_integral_v<T>) {
      static_assert(sizeof(T) < sizeof(long long) || std::is_signed_v<T>, "a range that long long holds");
      out = static_cast<T>(contentWhole(j, ctx, static_cast<long long>(std::numeric_limits<T>::min()),
                                        static_cast<long long>(std::numeric_limits<T>::max())));
    } else if constexpr (std::is_same_v<T, float>) {
      out = contentFloat(j, ctx);
    } else {
      out = static_cast<T>(contentDouble(j, ctx));
    }
  }
};
template <>
struct FieldTraits<std::string> {
  static void read(const nlohmann::json& j, std::string& out, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail("expects a string, got " + describeJson(j));
    out = j.get<std::string>();
  }
};
template <>
struct FieldTraits<Vec2> {
  static void read(const nlohmann::json& j, Vec2& out, LoadContext& ctx);
};
template <>
struct FieldTraits<Vec3> {
  static void read(const nlohmann::json& j, Vec3& out, LoadContext& ctx);
};
template <>
struct FieldTraits<Color> {
  static void read(const nlohmann::json& j, Color& out, LoadContext& ctx);
};
template <class T>
struct FieldTraits<std::vector<T>> {
  static void read(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
    if (!j.is_array()) ctx.fail("expects an array, got " + describeJson(j));
    out.clear();
    out.resize(j.size());
    const std::string name = ctx.field;
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.field = name + "[" + std::to_string(i) + "]";
      FieldTraits<T>::read(j[i], out[i], ctx);
    }
    ctx.field = name;
  }
  static void remap(std::vector<T>& v, const Remap& r) {
    if constexpr (requires(T & t) { FieldTraits<T>::remap(t, r); })
      for (auto& e : v) FieldTraits<T>::remap(e, r);
  }
};
template <class T, size_t N>
struct FieldTraits<std::array<T, N>> {
  static void read(const nlohmann::json& j, std::array<T, N>& out, LoadContext& ctx) {
    if (!j.is_array() || j.size() > N)
      ctx.fail("expects an array of at most " + std::to_string(N) + ", got " + describeJson(j));
    const std::string name = ctx.field;
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.field = name + "[" + std::to_string(i) + "]";
      FieldTraits<T>::read(j[i], out[i], ctx);
    }
    ctx.field = name;
  }
  static void remap(std::array<T, N>& v, const Remap& r) {
    if constexpr (requires(T & t) { FieldTraits<T>::remap(t, r); })
      for (auto& e : v) FieldTraits<T>::remap(e, r);
  }
};

/// Object references: a path string ("Canvas/CoinText", "." for the object itself), or null.
template <>
struct FieldTraits<Handle<Object>> {
  static void read(const nlohmann::json& j, Handle<Object>& out, LoadContext& ctx);
  static void remap(Handle<Object>& h, const Remap& r) { h.reset(r.find(h.raw())); }
};
void readComponentRef(const nlohmann::json& j, LoadContext& ctx, const std::string& typeName,
                      std::function<bool(Object*)> assign);

/// Component references: the path of the object that carries it.
template <class T>
struct FieldTraits<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void read(const nlohmann::json& j, Handle<T>& out, LoadContext& ctx) {
    readComponentRef(j, ctx, typeid(T).name(), [&out](Object* o) {
      T* c = o ? o->getComponent<T>() : nullptr;
      out.reset(c);
      return o == nullptr || c != nullptr;
    });
  }
  static void remap(Handle<T>& h, const Remap& r) { h.reset(r.find(h.raw())); }
};

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
  std::function<void(Component&, const Remap&)> remap;  // empty when the field holds no references
};

struct OperationInfo {
  std::string name;
  /// Calls the operation; false when the argument does not fit.
  std::function<bool(Component&, const Value&)> call;
  std::string argKind;  // "", "bool", "int", "float", "string", "object"
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> make;
  /// The class has its own onPointerLeft (assumed of a class described by hand).
  bool hearsPointerLeft = true;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  const FieldInfo* field(std::string_view n) const;
  const OperationInfo* operation(std::string_view n) const;
};

namespace detail {
template <class A>
bool argFromValue(const Value& v, A& out) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>) {
    if (auto* b = std::get_if<bool>(&v.v)) return out = *b, true;
  } else if constexpr (std::is_same_v<D, int>) {
    if (auto* i = std::get_if<int>(&v.v)) return out = *i, true;
  } else if constexpr (std::is_same_v<D, float>) {
    if (auto* f = std::get_if<float>(&v.v)) return out = *f, true;
    if (auto* i = std::get_if<int>(&v.v)) return out = static_cast<float>(*i), true;
  } else if constexpr (std::is_same_v<D, std::string>) {
    if (auto* s = std::get_if<std::string>(&v.v)) return out = *s, true;
  } else if constexpr (std::is_same_v<D, Object*>) {
    if (auto* o = std::get_if<Handle<Object>>(&v.v)) return out = o->get(), true;
  }
  return false;
}
template <class A>
const char* argKind() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return "bool";
  else if constexpr (std::is_same_v<D, int>)
    return "int";
  else if constexpr (std::is_same_v<D, float>)
    return "float";
  else if constexpr (std::is_same_v<D, std::string>)
    return "string";
  else
    return "object";
}
}  // namespace detail

template <class T>
class Reflect {
 public:
  explicit Reflect(TypeInfo& info) : info_(info) {}

  template <class F>
  Reflect& field(const char* name, F T::*member) {
    FieldInfo fi{name,
                 [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                   FieldTraits<F>::read(j, static_cast<T&>(c).*member, ctx);
                 },
                 {}};
    if constexpr (requires(F & f, const Remap& r) { FieldTraits<F>::remap(f, r); })
      fi.remap = [member](Component& c, const Remap& r) {
        FieldTraits<F>::remap(static_cast<T&>(c).*member, r);
      };
    info_.fields.push_back(std::move(fi));
    return *this;
  }
  /// A field read through a setter, for components whose state needs more than a plain store.
  template <class V>
  Reflect& property(const char* name, void (T::*setter)(V)) {
    info_.fields.push_back({name,
                            [setter](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                              std::decay_t<V> v{};
                              FieldTraits<std::decay_t<V>>::read(j, v, ctx);
                              (static_cast<T&>(c).*setter)(v);
                            },
                            {}});
    return *this;
  }
  /// An enumeration read from its names.
  template <class E>
  Reflect& enumField(const char* name, E T::*member, std::vector<std::pair<std::string, E>> names) {
    info_.fields.push_back({name,
                            [member, names](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                              std::string all;
                              if (j.is_string())
                                for (auto& [n, e] : names)
                                  if (n == j.get<std::string>()) return void(static_cast<T&>(c).*member = e);
                              for (auto& [n, e] : names) all += (all.empty() ? "" : ", ") + n;
                              ctx.fail("expects one of " + all + ", got " + describeJson(j));
                            },
                            {}});
    return *this;
  }
  Reflect& op(const char* name, void (T::*fn)()) {
    info_.operations.push_back({name,
                                [fn](Component& c, const Value& v) {
                                  if (!v.empty()) return false;
                                  (static_cast<T&>(c).*fn)();
                                  return true;
                                },
                                ""});
    return *this;
  }
  template <class A>
  Reflect& op(const char* name, void (T::*fn)(A)) {
    info_.operations.push_back({name,
                                [fn](Component& c, const Value& v) {
                                  std::decay_t<A> a{};
                                  if (!detail::argFromValue(v, a)) return false;
                                  (static_cast<T&>(c).*fn)(a);
                                  return true;
                                },
                                detail::argKind<A>()});
    return *this;
  }
  /// Takes over the fields and operations of a base class.
  template <class B>
  Reflect& inherit() {
    const TypeInfo& b = B::staticType();
    info_.fields.insert(info_.fields.end(), b.fields.begin(), b.fields.end());
    info_.operations.insert(info_.operations.end(), b.operations.begin(), b.operations.end());
    return *this;
  }

 private:
  TypeInfo& info_;
};

/// The component classes that content may name.
class TypeRegistry {
 public:
  template <class T>
  void add() {
    const TypeInfo& t = T::staticType();
    types_[t.name] = &t;
  }
  const TypeInfo* find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
  }
  const std::map<std::string, const TypeInfo*>& all() const { return types_; }

 private:
  std::map<std::string, const TypeInfo*> types_;
};

}  // namespace td

#define TD_COMPONENT(T)                                     \
 public:                                                    \
  static const ::td::TypeInfo& staticType();                \
  const ::td::TypeInfo& type() const override {             \
    return staticType();                                    \
  }                                                         \
  std::unique_ptr<::td::Component> clone() const override { \
    return std::make_unique<T>(*this);                      \
  }                                                         \
  static void reflect(::td::Reflect<T>& r);                 \
                                                            \
 private:

#define TD_DEFINE_COMPONENT_NAMED(T, NAME)                                                            \
  const ::td::TypeInfo& T::staticType() {                                                             \
    static const ::td::TypeInfo info = [] {                                                           \
      ::td::TypeInfo t;                                                                               \
      t.name = NAME;                                                                                  \
      t.make = [] { return std::make_unique<T>(); };                                                  \
      t.hearsPointerLeft = !std::is_same_v<decltype(&T::onPointerLeft), void (::td::Component::*)()>; \
      ::td::Reflect<T> r(t);                                                                          \
      T::reflect(r);                                                                                  \
      return t;                                                                                       \
    }();                                                                                              \
    return info;                                                                                      \
  }

#define TD_DEFINE_COMPONENT(T) TD_DEFINE_COMPONENT_NAMED(T, #T)
