// Components and behaviours: the parts of a scene object that the engine calls at fixed moments.
//
// Lifecycle, as the engine runs it:
//   1. created      once, when the object first becomes active in the hierarchy
//   2. enabled      each time the component is enabled while its object is active
//   3. started      once, before its first physics step or frame
//   4. physics step before every simulation step (none, one or several per frame)
//   5. frame        once per frame
//   6. after frame  once per frame, after all frame handlers and resumed routines
//   7. disabled     each time it stops running (disabled, hidden or destroyed)
//   8. destroyed    once, when its object or the component itself is destroyed
//   9. app quit     once, when the app quits
//  10. background   each time the app goes to the background, where the system may end it without
//                   a quit: the last moment to keep what must not be lost
// Messages arrive after the simulation step that caused them; pointer messages in the input phase, at
// the start of the frame.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace td {

class World;
class Collider2D;
struct Collision2D;
class HingeJoint2D;
struct TypeInfo;
struct Value;

/// The phases of a frame that call one handler of every running component, in the order they run.
enum class HandlerPhase : uint8_t { PhysicsStep, Frame, AfterFrame };
inline constexpr size_t kHandlerPhases = 3;

class Component : public Tracked {
 public:
  Component() = default;
  Component(const Component& o) : Tracked(o), enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override;

  Object& object() const { return *object_; }
  World& world() const { return object_->world(); }
  Transform& transform() const { return object_->transform(); }

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy() && alive(); }

  virtual const TypeInfo& type() const = 0;
  /// A copy of the configuration (fields), without any runtime state.
  virtual std::unique_ptr<Component> clone() const = 0;

  template <class T>
  T* getComponent() const {
    return object_->getComponent<T>();
  }

  // Timed routines and delayed calls, owned by this component.
  /// Runs the routine up to its first wait; it ends with this object's destruction or deactivation.
  void startRoutine(Routine r);
  void stopAllRoutines();
  /// Calls the operation `op` (by its reflected name, no argument) after `delay` seconds of game time.
  void invoke(std::string_view op, double delay);
  /// Calls `op` of this component's own class after `delay` seconds of game time, so a misspelt name
  /// fails to compile: invoke(&GameManager::PlayerDead, 4). Due calls of both kinds run in the order
  /// they were made.
  template <class C>
  void invoke(void (C::*op)(), double delay) {
    static_assert(std::is_base_of_v<Component, C>, "invoke takes an operation of a component class");
    if (!dynamic_cast<C*>(this)) return invokeForeign();
    invokeTyped([op](Component& c) { (static_cast<C&>(c).*op)(); }, delay);
  }
  /// Cancels every delayed call of this component, by name or typed.
  void cancelInvoke();
  /// Cancels the delayed calls made by this name.
  void cancelInvoke(std::string_view op);
  /// Whether a delayed call made by this name is waiting.
  bool isInvoking(std::string_view op) const;
  /// Calls a reflected operation now; false when there is no such operation or the argument does not fit.
  bool callOperation(std::string_view op, const Value& arg);

  // Handlers. Defaults do nothing; the three per-frame ones also tell the engine to stop calling.
  virtual void onCreated() {}
  virtual void onEnabled() {}
  virtual void onStarted() {}
  virtual void onPhysicsStep() { noHandler_ |= bit(HandlerPhase::PhysicsStep); }
  virtual void onFrame() { noHandler_ |= bit(HandlerPhase::Frame); }
  virtual void onAfterFrame() { noHandler_ |= bit(HandlerPhase::AfterFrame); }
  virtual void onDisabled() {}
  virtual void onDestroyed() {}
  virtual void onAppQuit() {}
  virtual void onAppBackground() {}
  virtual void onCollisionEnter(const Collision2D&) {}
  virtual void onTriggerEnter(Collider2D&) {}
  virtual void onTriggerExit(Collider2D&) {}
  virtual void onPointerPressed() {}
  virtual void onPointerReleased() {}
  virtual void onPointerLeft() {}
  virtual void onJointBroken(HingeJoint2D&) {}

  // Engine bookkeeping.
  bool created() const { return created_; }
  bool started() const { return started_; }

 private:
  friend class World;
  friend class Object;
  static constexpr uint8_t bit(HandlerPhase p) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(p));
  }
  void invokeTyped(std::function<void(Component&)> call, double delay);
  void invokeForeign();

  Object* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool running_ = false;  // enabled handler ran, disabled not yet
  bool queuedStart_ = false;
  uint8_t noHandler_ = 0;                             // bits of the handler phases it has no handler for
  std::array<int, kHandlerPhases> slot_{-1, -1, -1};  // place in each handler list, -1 when not in it
};

/// Game behaviours are components with their own handlers.
using Behaviour = Component;

}  // namespace td
