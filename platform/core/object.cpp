/*
 * Keeps an object's layer, parent and active state in step with its world's bookkeeping. Both
 * setActive and setParent finish in refreshActive, which compares the cached activeInHierarchy_
 * with the new state and starts or stops things only when they differ. That cached flag also
 * decides whether attach runs a new component at once.
 */
#include "platform/core/object.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/world.h"

namespace td {

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}

Object::~Object() {
  // The world's list holds raw pointers to transforms, so a listed one must leave before its
  // memory goes. The flag saves searching the list for the rest.
  if (transform_.marks_ & Transform::kListed) {
    auto& listed = world_->markedTouched_;
    listed.erase(std::find(listed.begin(), listed.end(), &transform_));
  }
}

void Object::setLayer(int l) {
  const int was = layer_;
  layer_ = std::clamp(l, 0, 31);
  // Compared after clamping: asking for 40 on layer 31 changes nothing and notes nothing.
  if (layer_ != was) transform_.noteMarked();
}

bool Object::persistent() const {
  const Object* r = this;
  while (r->parent_) r = r->parent_;
  for (auto& p : world_->persistentRoots_)
    if (p.get() == r) return true;
  return false;
}

void Object::setActive(bool active) {
  if (activeSelf_ == active || !alive()) return;
  activeSelf_ = active;
  if (prototype_) return;
  // A top-level object has no parent to ask, so being linked into the game stands in for an active
  // parent.
  const bool parentActive = parent_ ? parent_->activeInHierarchy_ : linked_;
  refreshActive(parentActive);
}

void Object::refreshActive(bool parentActive) {
  if (!alive()) return;
  const bool now = parentActive && activeSelf_ && !prototype_;
  if (now == activeInHierarchy_) return;
  if (now) {
    world_->activate({this});
    return;
  }
  // Hiding: every object below that was running stops, parents first.
  std::vector<Object*> all;
  collectChildrenDepthFirst(all);
  for (Object* o : all) {
    if (!o->activeInHierarchy_) continue;
    o->activeInHierarchy_ = false;
    // Indexed, with the size read afresh each time, so the loop survives handlers that attach
    // components to this object.
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->running_) world_->stopRunning(*c);
    }
    world_->stopRoutinesOf(*o);
  }
}

Object* Object::findChild(const std::string& pathOrName) const {
  const Object* cur = this;
  size_t start = 0;
  while (cur && start <= pathOrName.size()) {
    size_t slash = pathOrName.find('/', start);
    std::string part =
        pathOrName.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Object* next = nullptr;
    // The first live match at each level is final: for "a/b", if the first "a" lacks a "b", a
    // second "a" is not tried.
    for (auto& c : cur->children_)
      if (c->alive() && c->name_ == part) {
        next = c.get();
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Object*>(cur == this ? nullptr : cur);
}

void Object::setParent(Object* parent, bool keepWorldPose) {
  if (parent == parent_ || parent == this) return;
  for (Object* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a loop
  // The world pose must be read before unlinking, as it depends on the old parent.
  const Vec3 pos = transform_.position();
  const Quat rot = transform_.rotation();
  auto self = world_->unlink(this);
  world_->link(std::move(self), parent);
  if (transform_.marks()) world_->markedReparented_ = true;
  if (keepWorldPose) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
  } else {
    transform_.touch();
  }
  refreshActive(parent ? parent->activeInHierarchy_ : true);
}

std::string Object::path() const {
  std::string p = name_;
  for (const Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

Component& Object::attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.object_ = this;
  components_.push_back(std::move(c));
  if (activeInHierarchy_) {
    ref.created_ = true;
    if (ref.type().hearsPointerLeft) ++world_->pointerLeftHearers_;
    ref.onCreated();
    // onCreated may have disabled or destroyed the component, hidden the object or already started
    // it, so everything is checked again.
    if (ref.enabled_ && ref.alive() && activeInHierarchy_ && !ref.running_) world_->startRunning(ref);
  }
  return ref;
}

void Object::collectChildrenDepthFirst(std::vector<Object*>& out) {
  out.push_back(this);
  for (auto& c : children_) c->collectChildrenDepthFirst(out);
}

}  // namespace td
