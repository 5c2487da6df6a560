// One running game: its objects, the frame loop, time, scenes, templates, routines and services.
//
// A world owns everything it runs, so two worlds can live side by side in one test process.
// Frame order:
//   1. input: every service's input(), so the physics steps already see this frame's finger (the
//      interface routes the pointer here too)
//   2. pending starts
//   3. physics steps: floor(accumulated game time / step), at most as many as the capped frame time
//      holds; each runs the pending starts, every physics-step handler, then every service's simulate()
//      and its messages
//   4. frame handlers
//   5. resumed routines, due delayed calls and due delayed destruction
//   6. after-frame handlers
//   7. deferred destruction: destroyed objects are freed, then a requested scene load takes effect
//   8. drawing: every service's draw()
// In the phases that run services, they run by their place (ServicePlace), then in the order made.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/content_reader.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/reflection.h"
#include "platform/core/system.h"
#include "platform/core/template.h"
#include "platform/core/time.h"

namespace td {

struct SceneEntry {
  int index = -1;
  std::string name;
  std::string file;  // relative to the content folder
};

/// Progress of a scene load started in the background.
struct SceneLoad {
  bool isDone = false;
  float progress = 0;
};

class World {
 public:
  static constexpr double kMaxFrameTime = 1.0 / 3.0;

  struct Options {
    std::string contentDir;  // folder holding build.json, scenes/, templates/
    uint64_t seed = 1;
    double stepLength = 0.02;
    /// Reads the content; when none is given, files under `contentDir` (or nothing without one).
    std::shared_ptr<const ContentReader> content = nullptr;
  };
  World() : World(Options{}) {}
  explicit World(Options options);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  TypeRegistry& types() { return types_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  const Time& time() const { return time_; }
  /// How far the game time is into the next physics step, 0..1: what drawing interpolates by.
  double stepFraction() const {
    return time_.stepLength > 0 ? std::min(1.0, accumulator_ / time_.stepLength) : 0.0;
  }
  void setTimeScale(double s) { time_.timeScale = s < 0 ? 0 : s; }
  void setStepLength(double s) { time_.stepLength = s > 0 ? s : time_.stepLength; }
  const std::string& contentDir() const { return options_.contentDir; }
  const ContentReader& content() const { return *options_.content; }
  /// False for worlds made without content (tests that build their objects in code).
  bool hasContent() const { return hasContent_; }

  // Objects.
  /// A new, active object at the top level of the active scene (or under `parent`).
  Object& createObject(std::string name, Object* parent = nullptr);
  /// A copy of the template at a position and rotation; references inside the tree point to the copies.
  Object* instantiate(const Template& t, Vec3 position, Quat rotation = {}, Object* parent = nullptr);
  /// A copy of a live object's tree.
  Object* instantiate(const Object& original, Vec3 position, Quat rotation = {}, Object* parent = nullptr);
  /// Removes the object and its subtree from the game at once; memory is freed after the frame.
  void destroy(Object* o);
  /// Destroys after `delay` seconds of game time.
  void destroy(Object* o, double delay);
  void destroy(Component* c);
  /// The object (moved to the top level) survives scene loads.
  void keepOnLoad(Object* o);

  // Finding active objects, in scene order.
  template <class T>
  T* findObjectOfType() const {
    T* found = nullptr;
    forEachActive([&](Object& o) {
      found = o.getComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> out;
    forEachActive([&](Object& o) {
      for (T* c : o.getComponents<T>()) out.push_back(c);
      return true;
    });
    return out;
  }
  /// The first active object with this name, or the object at a "Root/Child" path.
  Object* find(const std::string& nameOrPath) const;
  Object* findWithTag(const std::string& tag) const;
  std::vector<Object*> findAllWithTag(const std::string& tag) const;
  /// Visits active objects depth first, scene roots then surviving ones; stop by returning false.
  void forEachActive(const std::function<bool(Object&)>& fn) const;
  /// Visits every live object, active or not.
  void forEachObject(const std::function<void(Object&)>& fn) const;
  const std::vector<std::unique_ptr<Object>>& sceneRoots() const { return sceneRoots_; }
  /// Whether a created, undestroyed component of this world has its own onPointerLeft: without one,
  /// nothing needs to know what the pointer is over between presses.
  bool anyHearsPointerLeft() const { return pointerLeftHearers_ > 0; }
  /// Marked transforms touched since the watcher last looked (Transform::marks()), each once.
  const std::vector<Transform*>& markedTouched() const { return markedTouched_; }
  /// One of them moved to another parent since (what is above it changed).
  bool markedReparented() const { return markedReparented_; }
  /// The watcher has looked at them all.
  void clearMarkedTouched();

  // Scenes.
  void setBuildList(std::vector<SceneEntry> scenes);
  /// Reads content/build.json; throws ContentError.
  void loadBuildList();
  const std::vector<SceneEntry>& buildList() const { return buildList_; }
  const SceneEntry* sceneByIndex(int index) const;
  const SceneEntry* sceneByName(const std::string& name) const;
  /// Loads at the end of this frame. A build index without a scene is a content error.
  void loadScene(int index);
  void loadScene(const std::string& name);
  /// Loads on a later frame; the returned progress says when.
  std::shared_ptr<SceneLoad> loadSceneAsync(int index);
  std::shared_ptr<SceneLoad> loadSceneAsync(const std::string& name);
  /// Replaces the active scene now with one given as content (tests, tools).
  void loadSceneFromJson(const nlohmann::json& scene, const std::string& name, int index,
                         const std::string& file = "<memory>");
  int activeSceneIndex() const { return sceneIndex_; }
  const std::string& activeSceneName() const { return sceneName_; }

  // Templates.
  /// content/templates/<name>.json, read once; throws ContentError.
  Template& loadTemplate(const std::string& name);
  /// A template given as content (tests); replaces one of the same name.
  Template& addTemplate(const std::string& name, const nlohmann::json& content,
                        const std::string& file = "<memory>");

  // The frame loop.
  void frame(double dt);
  /// Runs every app-quit handler once and asks the loop to end.
  void quit();
  bool quitRequested() const { return quitRequested_; }
  /// The app goes to the background: runs every background handler, once until enterForeground().
  void enterBackground();
  /// Back from the background: the services hear it (the audio resumes).
  void enterForeground();
  bool inBackground() const { return inBackground_; }
  // Services: one of each type per world, made on first use; they run by their declared place.
  template <Service S>
  S& service() {
    if (System* s = slotOf(serviceSlot<S>())) return static_cast<S&>(*s);
    return installService(std::make_unique<S>(*this));
  }
  template <Service S>
  S* findService() const {
    return static_cast<S*>(slotOf(serviceSlot<S>()));
  }
  /// Installs a service under the type `S` (for example a backend-specific implementation), replacing
  /// the one there was.
  template <Service S>
  S& installService(std::unique_ptr<S> s) {
    S& ref = *s;
    auto key = std::type_index(typeid(S));
    if (auto it = services_.find(key); it != services_.end()) {
      std::erase_if(serviceOrder_, [&](const PlacedService& p) { return p.service == it->second.get(); });
      services_.erase(it);
    }
    placeService(S::kPlace, ref);
    services_.emplace(key, std::move(s));
    const size_t slot = serviceSlot<S>();
    if (slot >= serviceSlots_.size()) serviceSlots_.resize(slot + 1, nullptr);
    serviceSlots_[slot] = &ref;
    return ref;
  }

  // Errors that stop the run (bad content): logged once, readable by the runner.
  void fail(const std::string& message);
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }

 private:
  friend class Object;
  friend class Component;
  friend class Transform;
  friend class SceneLoader;

  struct RoutineRec {
    Handle<Component> owner;
    Routine::handle_type h;
    bool cancelled = false;
  };
  // A call by name (`op`) or typed (`typed`, with `op` empty).
  struct DelayedCall {
    Handle<Component> target;
    std::string op;
    std::function<void(Component&)> typed;
    double due;
  };
  struct PlacedService {
    ServicePlace place;
    uint64_t made;  // orders services of one place
    System* service;
  };
  struct DelayedDestroy {
    Handle<Object> target;
    double due;
  };

  void link(std::unique_ptr<Object> o, Object* parent);
  void activate(const std::vector<Object*>& roots);
  std::unique_ptr<Object> unlink(Object* o);
  void startRunning(Component& c);
  void stopRunning(Component& c);
  void stopRoutinesOf(const Object& o);
  void teardown(Object& o);
  void retire(Component& c);
  void placeService(ServicePlace place, System& s);
  // Every service type gets a small number the first time it is asked for, so that a lookup is an
  // index into serviceSlots_ rather than a search keyed by type.
  static size_t nextServiceSlot();
  template <Service S>
  static size_t serviceSlot() {
    static const size_t slot = nextServiceSlot();
    return slot;
  }
  System* slotOf(size_t slot) const { return slot < serviceSlots_.size() ? serviceSlots_[slot] : nullptr; }
  template <class Fn>
  void eachService(Fn&& fn);
  void scheduleCall(DelayedCall call, double delay);
  void advanceClock(double dt);
  void runStarts();
  int maxStepsPerFrame() const;
  void runPhysicsSteps();
  void dispatch(HandlerPhase phase);
  template <HandlerPhase phase>
  void dispatchPhase();
  void runRoutines();
  /// A routine was started or stopped: the next frame looks at them all.
  void routinesChanged() { routinesWakeAt_ = -std::numeric_limits<double>::infinity(); }
  void runDelayed();
  void finishFrame();
  void compactLists();
  /// Calls `handler` of every live component that has been created.
  void tellCreated(void (Component::*handler)());
  void performSceneLoad(const SceneEntry& entry);
  void unloadScene();
  void beginRoutine(Component& owner, Routine r);
  std::unique_ptr<Object> cloneTree(const Object& src, Remap& remap);

  Options options_;
  std::vector<System*> serviceSlots_;  // by serviceSlot<S>(); outlives the services it points to
  bool hasContent_ = false;
  // Services go last so that components can still reach them while the objects are torn down.
  std::map<std::type_index, std::unique_ptr<System>> services_;
  std::vector<PlacedService> serviceOrder_;  // by place, then in the order made
  uint64_t servicesMade_ = 0;
  TypeRegistry types_;
  Log log_;
  Random random_;
  Time time_;
  double accumulator_ = 0;

  int pointerLeftHearers_ = 0;
  bool markedReparented_ = false;
  std::vector<Transform*> markedTouched_;  // before the objects, which leave it as they go
  std::vector<std::unique_ptr<Object>> sceneRoots_;
  std::vector<std::unique_ptr<Object>> persistentRoots_;
  std::vector<std::unique_ptr<Object>> deadObjects_;
  std::vector<std::unique_ptr<Component>> deadComponents_;
  std::map<std::string, std::unique_ptr<Template>> templates_;

  std::array<std::vector<Component*>, kHandlerPhases> lists_;  // components with each handler
  size_t holes_ = 0;
  std::vector<Handle<Component>> pendingStarts_;
  std::vector<RoutineRec> routines_;
  double routinesWakeAt_ = 0;  // no routine is due before this game time
  std::vector<DelayedCall> calls_;
  std::vector<DelayedDestroy> delayedDestroys_;

  std::vector<SceneEntry> buildList_;
  int sceneIndex_ = -1;
  std::string sceneName_;
  std::optional<SceneEntry> pendingLoad_;
  std::vector<std::pair<std::shared_ptr<SceneLoad>, SceneEntry>> asyncLoads_;

  bool quitRequested_ = false;
  bool quitHandled_ = false;
  bool inBackground_ = false;
  bool tearingDown_ = false;
  std::string failure_;
  std::vector<std::string> loadingTemplates_;
};

/// Templates named in content: the template's name, e.g. "character_0".
template <>
struct FieldTraits<TemplateRef> {
  static void read(const nlohmann::json& j, TemplateRef& out, LoadContext& ctx);
};

}  // namespace td
