/*
 * Holds the game's objects, routines, services and scenes and steps them one frame at a time.
 * frame() is the hub: it calls the services and the handler lists in a fixed order and leaves
 * freeing and scene loads to finishFrame. Handlers may create, destroy or disable things while the
 * lists are being walked, so destroyed items are marked dead and freed later, handler slots are
 * set to null until compaction, and work in progress is held through handles or moved-out batches.
 * New trees are linked first and activated afterwards, which is when component handlers begin.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/scene_loader.h"

namespace td {

namespace {
constexpr double kTimeEpsilon = 1e-7;
constexpr double kStepEpsilon = 1e-6;  // in steps: a frame that holds a step up to rounding runs it
}  // namespace

World::World(Options options) : options_(std::move(options)), random_(options_.seed) {
  time_.stepLength = options_.stepLength;
  hasContent_ = options_.content || !options_.contentDir.empty();
  if (!options_.content) {
    if (options_.contentDir.empty())
      options_.content = std::make_shared<NoContent>();
    else
      options_.content = std::make_shared<FolderContent>(options_.contentDir);
  }
  if (options_.contentDir.empty()) options_.contentDir = options_.content->root();
}

World::~World() {
  tearingDown_ = true;
  for (auto& r : routines_)
    if (r.h) r.h.destroy();
  routines_.clear();
  sceneRoots_.clear();
  persistentRoots_.clear();
  deadObjects_.clear();
  deadComponents_.clear();
  templates_.clear();
}

// ---- objects ----

void World::clearMarkedTouched() {
  // Clearing kListed lets the next touch of a marked transform list it again; leaving it set would
  // hide later moves from the watcher.
  for (Transform* t : markedTouched_) t->marks_ = static_cast<uint8_t>(t->marks_ & ~Transform::kListed);
  markedTouched_.clear();
  markedReparented_ = false;
}

// Only places the tree in the world; the caller activates it afterwards, through activate or
// refreshActive. linked_ is true for top-level objects alone, where activate uses it in place of a
// parent's active state.
void World::link(std::unique_ptr<Object> o, Object* parent) {
  Object* raw = o.get();
  raw->parent_ = parent;
  raw->transform_.markStale();
  if (parent) {
    raw->linked_ = false;
    parent->children_.push_back(std::move(o));
  } else {
    raw->linked_ = true;
    sceneRoots_.push_back(std::move(o));
  }
}

std::unique_ptr<Object> World::unlink(Object* o) {
  std::vector<std::unique_ptr<Object>>* list = nullptr;
  if (o->parent_) {
    list = &o->parent_->children_;
  } else {
    list = &sceneRoots_;
    if (std::none_of(list->begin(), list->end(), [o](auto& p) { return p.get() == o; }))
      list = &persistentRoots_;
  }
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (it->get() == o) {
      std::unique_ptr<Object> out = std::move(*it);
      list->erase(it);
      o->parent_ = nullptr;
      o->linked_ = false;
      o->transform_.markStale();
      return out;
    }
  }
  return nullptr;
}

Object& World::createObject(std::string name, Object* parent) {
  auto o = std::make_unique<Object>(*this, std::move(name));
  Object& ref = *o;
  link(std::move(o), parent);
  ref.refreshActive(parent ? parent->activeInHierarchy() : true);
  return ref;
}

// Copies the tree without linking or activating it, leaving out dead children and components.
// remap.map records original to copy for each part, because copied fields may still refer to the
// originals until the remap functions run. Those must wait for the whole tree, since a reference
// may point to a part cloned later.
std::unique_ptr<Object> World::cloneTree(const Object& src, Remap& remap) {
  auto o = std::make_unique<Object>(*this, src.name_);
  remap.map[&src] = o.get();
  o->tag_ = src.tag_;
  o->layer_ = src.layer_;
  o->activeSelf_ = src.activeSelf_;
  o->transform_.localPos_ = src.transform_.localPos_;
  o->transform_.localRot_ = src.transform_.localRot_;
  o->transform_.localScale_ = src.transform_.localScale_;
  o->transform_.touch();
  for (auto& c : src.components_) {
    if (!c->alive()) continue;
    auto copy = c->clone();
    remap.map[c.get()] = copy.get();
    copy->object_ = o.get();
    o->components_.push_back(std::move(copy));
  }
  for (auto& ch : src.children_) {
    if (!ch->alive()) continue;
    auto cc = cloneTree(*ch, remap);
    cc->parent_ = o.get();
    cc->transform_.markStale();
    o->children_.push_back(std::move(cc));
  }
  return o;
}

static void remapTree(Object& o, const Remap& remap) {
  for (auto& c : o.components())
    for (auto& f : c->type().fields)
      if (f.remap) f.remap(*c, remap);
  for (auto& ch : o.children()) remapTree(*ch, remap);
}

Object* World::instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent) {
  Remap remap;
  auto copy = cloneTree(original, remap);
  remapTree(*copy, remap);
  Object* raw = copy.get();
  // Linked before posing, since setPosition and setRotation convert world values through the
  // parent. Activation comes last, so creation handlers see the final pose and references that
  // already point into the copy.
  link(std::move(copy), parent);
  raw->transform_.setPosition(position);
  raw->transform_.setRotation(rotation);
  raw->refreshActive(parent ? parent->activeInHierarchy() : true);
  return raw;
}

Object* World::instantiate(const Template& t, Vec3 position, Quat rotation, Object* parent) {
  return instantiate(t.root(), position, rotation, parent);
}

// Two passes: running components are disabled throughout the tree before the second pass destroys
// them, so onDisabled handlers run while the others are still there to be reached. The loops go by
// index and read the size again each time, because a handler may change an object's component
// list. onDestroyed is kept for components that got onCreated; one that was never activated goes
// without either.
void World::teardown(Object& root) {
  std::vector<Object*> all;
  root.collectChildrenDepthFirst(all);
  for (Object* o : all) {
    o->activeInHierarchy_ = false;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->running_) stopRunning(*c);
    }
  }
  for (Object* o : all) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (!c->alive()) continue;
      retire(*c);
      if (c->created_) c->onDestroyed();
    }
    stopRoutinesOf(*o);
    o->markDead();
  }
}

// Sets list slots to null and does not erase them, because dispatchPhase may be walking the lists
// by index; holes_ counts them for compactLists. Routines are only flagged for a like reason: the
// one being resumed may belong to this component, and its frame must not be destroyed while it
// runs. runRoutines frees them later.
void World::retire(Component& c) {
  if (c.created_ && c.type().hearsPointerLeft) --pointerLeftHearers_;
  c.markDead();
  c.running_ = false;
  for (size_t k = 0; k < kHandlerPhases; ++k) {
    if (c.slot_[k] >= 0) {
      lists_[k][static_cast<size_t>(c.slot_[k])] = nullptr;
      c.slot_[k] = -1;
      ++holes_;
    }
  }
  for (auto& r : routines_)
    if (r.owner.raw() == &c) r.cancelled = true;
  routinesChanged();
}

void World::destroy(Object* o) {
  if (!o || !o->alive() || o->prototype_) return;
  // Unhook first so that handlers running during the teardown no longer find it.
  teardown(*o);
  // Kept until finishFrame clears deadObjects_, since the caller may be a handler of a component
  // inside this very tree.
  if (auto self = unlink(o)) deadObjects_.push_back(std::move(self));
}

void World::destroy(Object* o, double delay) {
  if (!o || !o->alive()) return;
  if (delay <= 0) return destroy(o);
  delayedDestroys_.push_back({Handle<Object>(o), time_.time + delay});
}

void World::destroy(Component* c) {
  if (!c || !c->alive()) return;
  if (c->running_) stopRunning(*c);
  retire(*c);
  if (c->created_) c->onDestroyed();
  Object& o = c->object();
  for (auto it = o.components_.begin(); it != o.components_.end(); ++it) {
    if (it->get() == c) {
      deadComponents_.push_back(std::move(*it));
      o.components_.erase(it);
      break;
    }
  }
}

// Moves the whole tree to persistentRoots_, climbing from the given object to its top, so that
// unloadScene, which empties sceneRoots_ alone, passes it by.
void World::keepOnLoad(Object* o) {
  if (!o || !o->alive()) return;
  while (o->parent_) o = o->parent_;
  for (auto& p : persistentRoots_)
    if (p.get() == o) return;
  for (auto it = sceneRoots_.begin(); it != sceneRoots_.end(); ++it) {
    if (it->get() == o) {
      persistentRoots_.push_back(std::move(*it));
      sceneRoots_.erase(it);
      return;
    }
  }
}

static void markActive(Object& o, bool parentActive, std::vector<Object*>& newlyActive) {
  const bool now = parentActive && o.activeSelf() && o.alive();
  if (now && !o.activeInHierarchy()) newlyActive.push_back(&o);
  if (!now) return;
  for (size_t i = 0; i < o.childCount(); ++i) markActive(*o.child(i), true, newlyActive);
}

void World::activate(const std::vector<Object*>& roots) {
  // Every object is active before any handler runs, so creation handlers find objects further down.
  std::vector<Object*> order;
  for (Object* r : roots) {
    const bool parentActive = r->parent_ ? r->parent_->activeInHierarchy_ : r->linked_;
    markActive(*r, parentActive, order);
  }
  for (Object* o : order) o->activeInHierarchy_ = true, o->everActive_ = true;
  std::vector<Handle<Object>> handles(order.begin(), order.end());
  for (auto& h : handles) {
    Object* o = h.get();
    if (!o) continue;
    // Each component gets onCreated and then, if enabled, onEnabled before the next component's
    // onCreated. The state is tested again after handlers because they may have disabled the
    // component, hidden the object or destroyed it; created_ keeps onCreated to once in a
    // component's life. A disabled component is created but does not run.
    for (size_t i = 0; i < o->components_.size(); ++i) {
      if (!o->activeInHierarchy_ || !o->alive()) break;  // a handler hid or destroyed it
      Component* c = o->components_[i].get();
      if (!c->alive()) continue;
      if (!c->created_) {
        c->created_ = true;
        if (c->type().hearsPointerLeft) ++pointerLeftHearers_;
        c->onCreated();
      }
      if (c->alive() && c->enabled_ && !c->running_ && o->activeInHierarchy_) startRunning(*c);
    }
  }
}

// ---- finding ----

static bool visitActive(Object& o, const std::function<bool(Object&)>& fn) {
  if (!o.activeInHierarchy() || !o.alive()) return true;
  if (!fn(o)) return false;
  for (size_t i = 0; i < o.childCount(); ++i)
    if (!visitActive(*o.child(i), fn)) return false;
  return true;
}

void World::forEachActive(const std::function<bool(Object&)>& fn) const {
  for (auto* roots : {&sceneRoots_, &persistentRoots_})
    for (size_t i = 0; i < roots->size(); ++i)
      if (!visitActive(*(*roots)[i], fn)) return;
}

static void visitAll(Object& o, const std::function<void(Object&)>& fn) {
  if (!o.alive()) return;
  fn(o);
  for (size_t i = 0; i < o.childCount(); ++i) visitAll(*o.child(i), fn);
}

void World::forEachObject(const std::function<void(Object&)>& fn) const {
  for (auto* roots : {&sceneRoots_, &persistentRoots_})
    for (size_t i = 0; i < roots->size(); ++i) visitAll(*(*roots)[i], fn);
}

// A name with a slash starts at a top-level object: "HUD/Score" needs a root named HUD and looks
// for Score below it, trying later roots of that name if need be. A plain name matches at any
// depth, parents before children. Scene objects are searched before persistent ones, and inactive
// objects are never returned.
Object* World::find(const std::string& nameOrPath) const {
  if (nameOrPath.find('/') != std::string::npos) {
    const size_t slash = nameOrPath.find('/');
    const std::string first = nameOrPath.substr(0, slash);
    for (auto* roots : {&sceneRoots_, &persistentRoots_})
      for (auto& r : *roots)
        if (r->alive() && r->name() == first && r->activeInHierarchy())
          if (Object* o = r->findChild(nameOrPath.substr(slash + 1)); o && o->activeInHierarchy()) return o;
    return nullptr;
  }
  Object* found = nullptr;
  forEachActive([&](Object& o) {
    if (o.name() == nameOrPath) found = &o;
    return found == nullptr;
  });
  return found;
}

Object* World::findWithTag(const std::string& tag) const {
  Object* found = nullptr;
  forEachActive([&](Object& o) {
    if (o.tag() == tag) found = &o;
    return found == nullptr;
  });
  return found;
}

std::vector<Object*> World::findAllWithTag(const std::string& tag) const {
  std::vector<Object*> out;
  forEachActive([&](Object& o) {
    if (o.tag() == tag) out.push_back(&o);
    return true;
  });
  return out;
}

// ---- running components ----

void World::startRunning(Component& c) {
  c.running_ = true;
  for (size_t k = 0; k < kHandlerPhases; ++k) {
    // A component keeps its slot through stopRunning, and dispatchPhase merely skips it, so
    // enabling it again does not list it twice or lose its place. Phases flagged in noHandler_ get
    // no slot. The first start is only queued here, for runStarts to make after onEnabled.
    if (c.slot_[k] < 0 && !(c.noHandler_ & Component::bit(static_cast<HandlerPhase>(k)))) {
      c.slot_[k] = static_cast<int>(lists_[k].size());
      lists_[k].push_back(&c);
    }
  }
  if (!c.started_ && !c.queuedStart_) {
    c.queuedStart_ = true;
    pendingStarts_.emplace_back(&c);
  }
  c.onEnabled();
}

void World::stopRunning(Component& c) {
  c.running_ = false;
  c.onDisabled();
}

void World::stopRoutinesOf(const Object& o) {
  for (auto& r : routines_)
    if (Component* c = r.owner.raw(); c && &c->object() == &o) r.cancelled = true;
  routinesChanged();
}

// Taken in batches, since onStarted may activate more components; the loop goes on until none is
// waiting. A component disabled before its turn is passed over with queuedStart_ cleared, so
// startRunning can queue it again when it is enabled.
void World::runStarts() {
  while (!pendingStarts_.empty()) {
    std::vector<Handle<Component>> batch;
    batch.swap(pendingStarts_);
    for (auto& h : batch) {
      Component* c = h.get();
      if (!c) continue;
      c->queuedStart_ = false;
      if (c->started_ || !c->running_) continue;
      c->started_ = true;
      c->onStarted();
    }
  }
}

template <HandlerPhase phase>
void World::dispatchPhase() {
  constexpr auto k = static_cast<size_t>(phase);
  auto& list = lists_[k];
  const uint8_t bit = Component::bit(phase);
  // The length is fixed here, so components added by a handler wait for the next pass, and access
  // goes by index because adding may reallocate the list.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || !c->running_) continue;
    if constexpr (phase == HandlerPhase::PhysicsStep)
      c->onPhysicsStep();
    else if constexpr (phase == HandlerPhase::Frame)
      c->onFrame();
    else
      c->onAfterFrame();
    // When the bit is set after the call, the component leaves this list and is not called for
    // this phase again from here. The list[i] == c test matters: the handler may have destroyed
    // its own component, in which case retire has already emptied the slot and counted the hole.
    if ((c->noHandler_ & bit) && list[i] == c) {
      list[i] = nullptr;
      c->slot_[k] = -1;
      ++holes_;
    }
  }
}

void World::dispatch(HandlerPhase phase) {
  // One loop per phase, so the handler called is known outside the loop.
  switch (phase) {
    case HandlerPhase::PhysicsStep:
      return dispatchPhase<HandlerPhase::PhysicsStep>();
    case HandlerPhase::Frame:
      return dispatchPhase<HandlerPhase::Frame>();
    case HandlerPhase::AfterFrame:
      return dispatchPhase<HandlerPhase::AfterFrame>();
  }
}

// Slides entries down over the holes, keeping their order, and rewrites each slot_: [a, null, b]
// becomes [a, b], with b's slot going from 2 to 1. Must not run while dispatchPhase is walking a
// list.
void World::compactLists() {
  for (size_t k = 0; k < kHandlerPhases; ++k) {
    auto& list = lists_[k];
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
      if (!list[r]) continue;
      list[w] = list[r];
      list[w]->slot_[k] = static_cast<int>(w);
      ++w;
    }
    list.resize(w);
  }
  holes_ = 0;
}

// ---- routines and delayed calls ----

void World::beginRoutine(Component& owner, Routine r) {
  auto h = r.release();
  if (!h) return;
  h.promise().now = time_.time;
  h.promise().frame = time_.frameCount;
  // The routine runs at once up to its first wait. If it ends there it is never stored, and an
  // error in it is rethrown to the caller; an error after a wait is logged by runRoutines instead.
  // The error is copied out before destroy, since the promise goes with the frame.
  h.resume();
  if (h.done()) {
    auto err = h.promise().error;
    h.destroy();
    if (err) std::rethrow_exception(err);
    return;
  }
  routines_.push_back({Handle<Component>(&owner), h, false});
  routinesChanged();
}

void World::scheduleCall(DelayedCall call, double delay) {
  call.due = time_.time + std::max(0.0, delay);
  calls_.push_back(std::move(call));
}

void World::runRoutines() {
  const double now = time_.time;
  // Every routine sleeps past now and none was started or stopped since the last look: nothing to do.
  if (now + kTimeEpsilon < routinesWakeAt_) return;
  const long long frame = time_.frameCount;
  const size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    auto& rec = routines_[i];
    if (rec.cancelled || !rec.owner) continue;
    auto& p = rec.h.promise();
    const bool due = p.fromFrame < frame &&
                     (p.wait == Routine::promise_type::Wait::Frame || now + kTimeEpsilon >= p.wakeAt);
    if (!due) continue;
    p.now = now;
    p.frame = frame;
    auto h = rec.h;
    h.resume();  // may start new routines: `rec` is not used after this
    if (h.done()) {
      routines_[i].cancelled = true;
      if (auto err = h.promise().error) {
        log_.write(std::string("routine failed: ") + [&] {
          try {
            std::rethrow_exception(err);
          } catch (const std::exception& e) {
            return std::string(e.what());
          } catch (...) {
            return std::string("unknown error");
          }
        }());
      }
    }
  }
  // Ended and cancelled routines are freed here, never while one of them is running.
  std::erase_if(routines_, [](RoutineRec& r) {
    if (!r.cancelled && r.owner) return false;
    r.h.destroy();
    return true;
  });
  // Works out when runRoutines next has work. One routine that does not wait by seconds gives
  // minus infinity, so the next frame looks at them all; waits ending at 2.5 and 4.0 give 2.5;
  // with no routines left it stays at infinity.
  double wake = std::numeric_limits<double>::infinity();
  for (const RoutineRec& r : routines_) {
    const auto& p = r.h.promise();
    if (p.wait != Routine::promise_type::Wait::Seconds) {
      wake = -std::numeric_limits<double>::infinity();
      break;
    }
    wake = std::min(wake, p.wakeAt);
  }
  routinesWakeAt_ = wake;
}

void World::runDelayed() {
  const double now = time_.time;
  // Delayed calls: those due now, in the order they were made.
  std::vector<DelayedCall> due;
  // Due calls are moved out before any runs, because a call may schedule others and so change
  // calls_; those wait for the next frame. A call whose target has gone is dropped, here or, if an
  // earlier call destroyed it, just before its turn.
  std::erase_if(calls_, [&](DelayedCall& c) {
    if (!c.target) return true;
    if (now + kTimeEpsilon >= c.due) {
      due.push_back(std::move(c));
      return true;
    }
    return false;
  });
  for (auto& c : due) {
    Component* target = c.target.get();
    if (!target) continue;
    if (c.typed)
      c.typed(*target);
    else if (!target->callOperation(c.op, Value{}))
      log_.write("delayed call: " + target->type().name + " has no operation '" + c.op + "'");
  }

  std::vector<Handle<Object>> doomed;
  std::erase_if(delayedDestroys_, [&](DelayedDestroy& d) {
    if (!d.target) return true;
    if (now + kTimeEpsilon >= d.due) {
      doomed.push_back(d.target);
      return true;
    }
    return false;
  });
  for (auto& d : doomed) destroy(d.get());
}

// ---- the frame ----

size_t World::nextServiceSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

void World::placeService(ServicePlace place, System& s) {
  auto after = std::upper_bound(serviceOrder_.begin(), serviceOrder_.end(), place,
                                [](ServicePlace p, const PlacedService& e) { return p < e.place; });
  serviceOrder_.insert(after, {place, ++servicesMade_, &s});
}

template <class Fn>
void World::eachService(Fn&& fn) {
  // Services may be made or replaced while one runs: each pass goes on after the last one it ran, so
  // none runs twice, and one made with a later place still runs in this pass.
  auto before = [](const PlacedService& a, const PlacedService& b) {
    return a.place != b.place ? a.place < b.place : a.made < b.made;
  };
  // Every change to the order makes a service, so while none is made the next is simply the one after.
  size_t i = 0;
  while (i < serviceOrder_.size()) {
    // A copy, as the vector may grow during the call. Say the order is Input 1, Physics 2, Drawing
    // 3, and Physics makes an Interface service, number 4. Physics moves to index 2, so i + 1
    // would run it again; searching for the first entry after (Physics, 2) gives index 3, Drawing,
    // and the new one waits for the next pass.
    const PlacedService ran = serviceOrder_[i];
    const uint64_t made = servicesMade_;
    fn(*ran.service);
    i = made == servicesMade_
            ? i + 1
            : static_cast<size_t>(std::upper_bound(serviceOrder_.begin(), serviceOrder_.end(), ran, before) -
                                  serviceOrder_.begin());
  }
}

void World::advanceClock(double dt) {
  const double unscaled = std::clamp(dt, 0.0, kMaxFrameTime);
  time_.unscaledDeltaTime = unscaled;
  time_.deltaTime = unscaled * time_.timeScale;
  time_.smoothDeltaTime = time_.frameCount == 0
                              ? time_.deltaTime
                              : time_.smoothDeltaTime + (time_.deltaTime - time_.smoothDeltaTime) * 0.2;
  time_.time += time_.deltaTime;
  time_.timeSinceSceneLoad += time_.deltaTime;
  ++time_.frameCount;
}

int World::maxStepsPerFrame() const {
  // The leftover of the frame before is under a step, so one more than the capped frame time holds.
  return static_cast<int>(std::floor(kMaxFrameTime / time_.stepLength + kStepEpsilon)) + 1;
}

void World::runPhysicsSteps() {
  accumulator_ += time_.deltaTime;
  // With steps of 0.02, an accumulator of 0.05 gives 2 steps and leaves 0.01 for the next frame.
  // Rounding can leave 0.0399999999, which kStepEpsilon still counts as 2 steps; the remainder
  // then comes out just below 0 and is raised to 0.
  int steps = static_cast<int>(std::floor(accumulator_ / time_.stepLength + kStepEpsilon));
  if (const int cap = maxStepsPerFrame(); steps > cap) {
    // Past the cap (a time scale above 1) the game slows down rather than falling behind.
    steps = cap;
    accumulator_ = 0;
  } else {
    accumulator_ = std::max(0.0, accumulator_ - steps * time_.stepLength);
  }
  for (int i = 0; i < steps; ++i) {
    runStarts();
    dispatch(HandlerPhase::PhysicsStep);
    eachService([this](System& s) { s.simulate(time_.stepLength); });
  }
}

void World::finishFrame() {
  deadObjects_.clear();
  deadComponents_.clear();
  // holes_ counts all phases together. Few holes in long lists are left alone: with 100 Frame
  // entries, 25 holes stay and 26 bring on a compaction.
  if (holes_ > 64 || holes_ * 4 > lists_[static_cast<size_t>(HandlerPhase::Frame)].size()) compactLists();

  if (pendingLoad_) {
    // Copied and cleared before loading, so that a handler of the new scene may ask for another;
    // that request is met at the end of the next frame.
    SceneEntry e = *pendingLoad_;
    pendingLoad_.reset();
    performSceneLoad(e);
  }
  for (auto it = asyncLoads_.begin(); it != asyncLoads_.end();) {
    // Started last frame at the earliest, so the caller sees at least one frame of progress.
    if (it->first->progress >= 0.9f) {
      auto [load, entry] = *it;
      it = asyncLoads_.erase(it);
      performSceneLoad(entry);
      load->progress = 1;
      load->isDone = true;
    } else {
      it->first->progress = 0.9f;
      ++it;
    }
  }
}

// runStarts precedes the dispatches so that waiting onStarted calls are made first, and again
// after routines and delayed calls, which may have made components. finishFrame comes before
// drawing: a scene loaded there is already drawn this frame, with its onCreated and onEnabled
// handlers run but onStarted still to come in the next.
void World::frame(double dt) {
  if (quitRequested_) return;
  advanceClock(dt);
  eachService([](System& s) { s.input(); });
  runStarts();
  runPhysicsSteps();
  runStarts();
  dispatch(HandlerPhase::Frame);
  runRoutines();
  runDelayed();
  runStarts();
  dispatch(HandlerPhase::AfterFrame);
  finishFrame();
  eachService([](System& s) { s.draw(); });
}

void World::quit() {
  if (quitHandled_) return;
  quitHandled_ = true;
  tellCreated(&Component::onAppQuit);
  quitRequested_ = true;
}

void World::enterBackground() {
  if (inBackground_ || quitHandled_) return;
  inBackground_ = true;
  tellCreated(&Component::onAppBackground);
  eachService([](System& s) { s.onAppBackground(); });
}

void World::enterForeground() {
  if (!inBackground_) return;
  inBackground_ = false;
  eachService([](System& s) { s.onAppForeground(); });
}

void World::tellCreated(void (Component::*handler)()) {
  // Handles, since a handler may destroy other components.
  std::vector<Handle<Component>> all;
  forEachObject([&](Object& o) {
    for (auto& c : o.components())
      if (c->alive() && c->created()) all.emplace_back(c.get());
  });
  for (auto& h : all)
    if (Component* c = h.get()) (c->*handler)();
}

void World::fail(const std::string& message) {
  if (failure_.empty()) failure_ = message;
  log_.write(LogLevel::Error, message);
}

// ---- scenes ----

void World::setBuildList(std::vector<SceneEntry> scenes) {
  buildList_ = std::move(scenes);
}

void World::loadBuildList() {
  buildList_ = SceneLoader::readBuildList(*this);
}

const SceneEntry* World::sceneByIndex(int index) const {
  for (auto& e : buildList_)
    if (e.index == index) return &e;
  return nullptr;
}

const SceneEntry* World::sceneByName(const std::string& name) const {
  for (auto& e : buildList_)
    if (e.name == name) return &e;
  return nullptr;
}

void World::loadScene(int index) {
  if (const SceneEntry* e = sceneByIndex(index))
    pendingLoad_ = *e;
  else
    fail("content/build.json: build index " + std::to_string(index) + " holds no scene");
}

void World::loadScene(const std::string& name) {
  if (const SceneEntry* e = sceneByName(name))
    pendingLoad_ = *e;
  else
    fail("content/build.json: no scene named \"" + name + "\"");
}

std::shared_ptr<SceneLoad> World::loadSceneAsync(int index) {
  auto load = std::make_shared<SceneLoad>();
  if (const SceneEntry* e = sceneByIndex(index))
    asyncLoads_.emplace_back(load, *e);
  else
    fail("content/build.json: build index " + std::to_string(index) + " holds no scene");
  return load;
}

std::shared_ptr<SceneLoad> World::loadSceneAsync(const std::string& name) {
  auto load = std::make_shared<SceneLoad>();
  if (const SceneEntry* e = sceneByName(name))
    asyncLoads_.emplace_back(load, *e);
  else
    fail("content/build.json: no scene named \"" + name + "\"");
  return load;
}

void World::unloadScene() {
  // Destroy top-level objects in order; handlers may destroy others or make new ones meanwhile.
  while (!sceneRoots_.empty()) {
    Object* o = sceneRoots_.front().get();
    destroy(o);
  }
  // Delayed destruction of surviving objects still stands.
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.target; });
  pendingStarts_.erase(
      std::remove_if(pendingStarts_.begin(), pendingStarts_.end(), [](auto& h) { return !h; }),
      pendingStarts_.end());
}

void World::performSceneLoad(const SceneEntry& entry) {
  try {
    // Read before unloading: a missing file or bad JSON leaves the present scene running. An error
    // found later by buildScene comes after the old scene has gone. Index, name and clock are set
    // before the build, so creation handlers see those of the new scene.
    nlohmann::json doc = SceneLoader::readFile(*this, entry.file);
    unloadScene();
    sceneIndex_ = entry.index;
    sceneName_ = entry.name;
    time_.timeSinceSceneLoad = 0;
    SceneLoader::buildScene(*this, doc, "content/" + entry.file);
  } catch (const ContentError& e) {
    fail(e.what());
  }
}

void World::loadSceneFromJson(const nlohmann::json& scene, const std::string& name, int index,
                              const std::string& file) {
  unloadScene();
  sceneIndex_ = index;
  sceneName_ = name;
  time_.timeSinceSceneLoad = 0;
  SceneLoader::buildScene(*this, scene, file);
}

Template& World::loadTemplate(const std::string& name) {
  if (auto it = templates_.find(name); it != templates_.end()) return *it->second;
  const std::string file = "templates/" + name + ".json";
  // loadingTemplates_ holds the chain now being built. If A contains B and B contains A, the
  // second request for A finds it there, where going on would recurse without end. The name is
  // taken off on failure too, so a later call tries the file again.
  if (std::find(loadingTemplates_.begin(), loadingTemplates_.end(), name) != loadingTemplates_.end())
    throw ContentError("content/" + file + ": template '" + name + "' contains itself");
  nlohmann::json doc = SceneLoader::readFile(*this, file);
  loadingTemplates_.push_back(name);
  try {
    Template& t = addTemplate(name, doc, "content/" + file);
    loadingTemplates_.pop_back();
    return t;
  } catch (...) {
    loadingTemplates_.pop_back();
    throw;
  }
}

Template& World::addTemplate(const std::string& name, const nlohmann::json& content,
                             const std::string& file) {
  auto t = SceneLoader::buildTemplate(*this, name, content, file);
  Template& ref = *t;
  templates_[name] = std::move(t);
  return ref;
}

}  // namespace td
