// Button: a control that calls its press handlers when the pointer goes down and comes up over it while
// it is interactable. Its look follows its state: the target image (the Image on its object unless
// `targetGraphic` names another) is tinted by the state's colour, or shows the state's sprite. A press
// also sends the button's object onPointerPressed, onPointerReleased (released over it) and
// onPointerLeft (the pointer slid off while held).
//
// Handlers are bound by name in content: each entry calls an operation through callOperation on the
// target object's component of the given class, or on the first of its components that has it.
//
// Content: {"type": "Button", "interactable": true, "transition": "colorTint" | "spriteSwap" | "none",
//   "normalColor": [1,1,1,1], "pressedColor": [0.78,0.78,0.78,1], "disabledColor": [0.78,0.78,0.78,0.5],
//   "pressedSprite": "sprites/button_pressed.svg", "disabledSprite": "sprites/button_disabled.svg",
//   "targetGraphic": "Child", "onClick": [{"target": "GameManager", "component": "GameManager",
//   "op": "RestartButton"}, {"target": ".", "op": "SetTrigger", "arg": "Pressed"}]}
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflection.h"
#include "platform/render/sprite.h"

namespace td {

class Image;

/// One press handler: an operation by name on a target object.
struct ButtonCall {
  Handle<Object> target;
  std::string component;  // class name; "" for the first component that has `op`
  std::string op;
  Value arg;
};

template <>
struct FieldTraits<ButtonCall> {
  static void read(const nlohmann::json& j, ButtonCall& out, LoadContext& ctx);
  static void remap(ButtonCall& c, const Remap& r) { FieldTraits<Handle<Object>>::remap(c.target, r); }
};

class Button final : public Component {
  TD_COMPONENT(Button)
 public:
  enum class Transition { None, ColorTint, SpriteSwap };
  enum class State { Normal, Pressed, Disabled };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  Sprite pressedSprite, disabledSprite;
  Handle<Image> targetGraphic;
  std::vector<ButtonCall> onClick;

  /// Runs the press handlers now, as a completed press does (content ones first, then code ones).
  void click();
  /// A handler from code; kept for this instance only (copies start without).
  void addClickListener(std::function<void()> fn) { listeners_.fns.push_back(std::move(fn)); }

  /// The image that shows the state: `targetGraphic`, else the Image on this object.
  Image* target() const;
  State state() const;
  /// Turns the target's own colour and sprite into the ones its look shows in the current state.
  void applyTransition(Color& color, const Sprite*& sprite) const;
  /// Can take a press now: interactable, enabled and shown.
  bool usable() const { return interactable && isActiveAndEnabled(); }
  void setHeld(bool h) { held_.on = h; }

 private:
  struct Listeners {
    std::vector<std::function<void()>> fns;
    Listeners() = default;
    Listeners(const Listeners&) {}
    Listeners& operator=(const Listeners&) { return *this; }
  };
  struct Held {
    bool on = false;
    Held() = default;
    Held(const Held&) {}
    Held& operator=(const Held&) { return *this; }
  };
  Listeners listeners_;
  Held held_;
};

}  // namespace td
