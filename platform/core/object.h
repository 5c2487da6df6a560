// Scene objects: name, tag, layer, active flag, place in the hierarchy, transform and components.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/transform.h"

namespace td {

class Component;
class World;

namespace detail {

// Typed lookups ask, for each component, whether its class is a T. The answer depends only on the
// component's own class, so it is worked out once per (class, T) and kept as the offset from the
// component to its T part: a lookup then compares type_info addresses instead of walking the class
// hierarchy. Per thread, so worlds on other threads need no lock.
struct CastEntry {
  const std::type_info* type;
  std::ptrdiff_t offset;
};
inline constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;

template <class T>
struct CastCache {
  static constexpr size_t kSize = 128;  // far more component classes than the game has
  static inline constinit thread_local CastEntry entries[kSize] = {};
};

template <class T, class C>
T* componentAs(C* c) {
  using Cache = CastCache<std::remove_cv_t<T>>;
  if (!c) return nullptr;
  const std::type_info* type = &typeid(*c);
  size_t i = static_cast<size_t>((reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> 57);
  for (size_t probe = 0; probe < Cache::kSize; ++probe, i = (i + 1) % Cache::kSize) {
    CastEntry& e = Cache::entries[i];
    if (e.type == type)
      return e.offset == kNotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset);
    if (!e.type) {
      T* t = dynamic_cast<T*>(c);
      e.offset =
          t ? reinterpret_cast<const volatile char*>(t) - reinterpret_cast<const volatile char*>(c) : kNotA;
      e.type = type;
      return t;
    }
  }
  return dynamic_cast<T*>(c);
}

}  // namespace detail

class Object final : public Tracked {
 public:
  Object(World& world, std::string name);
  ~Object() override;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  World& world() const { return *world_; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  /// Layers are 0..31; out-of-range values are clamped.
  void setLayer(int l);

  /// Own flag; the object runs only when it and all its parents are active.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Shows or hides the object (and so its subtree), running enabled/disabled handlers.
  void setActive(bool active);

  Object* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  Object* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  /// The first direct child with this name, or by a "a/b/c" path below this object.
  Object* findChild(const std::string& pathOrName) const;
  /// Moves the object under a new parent (nullptr: the scene's top level), keeping its world pose.
  void setParent(Object* parent, bool keepWorldPose = true);
  /// "Root/Child/Grandchild".
  std::string path() const;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = detail::componentAs<T>(c.get()); t && static_cast<const Tracked*>(t)->alive()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = detail::componentAs<T>(c.get()); t && static_cast<const Tracked*>(t)->alive())
        out.push_back(t);
    return out;
  }
  /// This object first, then its subtree depth first; inactive objects only when asked for.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  /// Every such component on this object and its subtree, in the same order; inactive objects only
  /// when asked for.
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  /// Adds a component; when the object is active it is created and enabled at once.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  Component& attach(std::unique_ptr<Component> c);

  /// The object has been destroyed (it is gone from the game, its memory not yet freed).
  bool destroyed() const { return !alive(); }
  bool persistent() const;

 private:
  friend class World;
  friend class SceneLoader;
  friend class Component;
  friend class Transform;
  void refreshActive(bool parentActive);
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const;
  void collectChildrenDepthFirst(std::vector<Object*>& out);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool everActive_ = false;
  bool prototype_ = false;  // part of a template, never runs
  bool linked_ = false;     // a top-level object that is in the game
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !prototype_) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (auto& ch : children_) {
    if (!includeInactive && !ch->activeSelf_) continue;
    if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
void Object::collectInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !prototype_) return;
  for (auto& c : components_)
    if (auto* t = detail::componentAs<T>(c.get()); t && static_cast<const Tracked*>(t)->alive())
      out.push_back(t);
  for (auto& ch : children_) {
    if (!includeInactive && !ch->activeSelf_) continue;
    ch->collectInChildren(out, includeInactive);
  }
}

}  // namespace td
