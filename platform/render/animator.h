// Animator: plays the states of a controller (content/animations/<name>.json) on its object. Bool and
// trigger parameters set by code move it between states; clips key the pose, colour, fill and
// visibility of the object or of its descendants; events call an operation by name on a component of
// the animated object at a clip time. It runs in game time, in the frame phase, and stands still while
// the time scale is 0 (no time passes, no transition fires, no event runs).
//
// A trigger stays set until a transition uses it (or ResetTrigger). Each time the animator is enabled
// it starts again in the default state; parameters keep their values.
//
// Content: {"type": "Animator", "controller": "store_entrance", "speed": 1}
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflection.h"
#include "platform/render/animatable.h"
#include "platform/render/animator_controller.h"

namespace td {

class Animator final : public Component {
  TD_COMPONENT(Animator)
 public:
  float speed = 1;

  const AnimatorControllerRef& controller() const { return controller_; }
  /// Takes effect at once: the default state starts over.
  void setController(AnimatorControllerRef c);

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  /// Switches to a state by name now (from its start).
  void Play(const std::string& state);

  /// The state playing, "" without a controller.
  std::string currentState() const;
  /// Seconds into the current state (not wrapped for looping clips).
  float stateTime() const { return run_.time; }
  /// Time in the state over its clip's length (1 = one pass).
  float normalizedTime() const;

  void onEnabled() override;
  void onFrame() override;

 private:
  // Where each curve of a clip writes; resolved when the state is entered.
  struct Target {
    Handle<Object> object;
    Handle<Component> component;
    AnimationCurve::Property property = AnimationCurve::Property::Position;  // the curve's
    // The component's colour or fill part, found once; read only while `component` is alive.
    ColorTarget* colorPart = nullptr;
    FillTarget* fillPart = nullptr;
    bool line = false;
    // A curve past its last key (or before its first) gives the same value frame after frame: the
    // index of the key last held, with its value and, for a turn, its rotation, worked out once.
    int held = -1;
    bool turnKnown = false;
    float v[4] = {0, 0, 0, 0};
    Quat turn;
    // What the target held after the last apply: its transform's stamp, or the colour or fill.
    uint64_t stamp = 0;
    Color color;
    float fill = 0;
  };
  struct Run {
    int state = -1;
    const AnimationClip* clip = nullptr;  // the state's, or nullptr
    float time = 0;
    bool pendingEnter = false;
    // No transition held at the last look, and none can until a parameter or the state changes or the
    // normalised time reaches `recheckAt` (the lowest exit time it had not reached).
    bool transitionsIdle = false;
    float recheckAt = 0;
    // The last apply held every curve at the key it held before and changed nothing: until a target
    // is changed from elsewhere, applying again would change nothing either.
    bool settled = false;
    std::vector<Target> targets;
    std::set<std::string> reported;
    Run() = default;
    Run(const Run&) {}
    Run& operator=(const Run&) { return *this; }
  };
  bool known(const std::string& name, AnimatorController::ParamKind kind) const;
  void enter(int state);
  /// Whether it settled (see Run::settled).
  bool apply(float t);
  bool targetsAsLeft() const;
  void fireEvents(float from, float to, bool includeFrom);
  void callEvent(const AnimationEvent& e);
  bool pickTransition();
  bool transitionDue() const;
  /// A parameter or the state changed: the transitions are looked at again.
  void paramsChanged() { run_.transitionsIdle = false; }
  void note(const std::string& line);
  const AnimationClip* clip() const;

  AnimatorControllerRef controller_;
  std::map<std::string, bool> bools_;
  std::set<std::string> triggers_;
  Run run_;
};

}  // namespace td
