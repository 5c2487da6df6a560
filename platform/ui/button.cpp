/*
 * Reads press handlers from content, runs them on a click, and works out how the button looks. A
 * handler is checked in two steps: its shape and class name while it is read, and what its target
 * offers in a deferred check once the target can be found. click() picks the component again each
 * time, and logs a handler that cannot be called. The look is not stored: state() derives it from
 * usable() and the held flag, and applyTransition() turns it into a colour or sprite.
 */
#include "platform/ui/button.h"

#include "platform/core/world.h"
#include "platform/render/animator_controller.h"
#include "platform/ui/image.h"

namespace td {

// The code after each ctx.fail() relies on that call not returning: `ti`, for one, is dereferenced
// right after its null check.
void FieldTraits<ButtonCall>::read(const nlohmann::json& j, ButtonCall& out, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("target") || !j.contains("op"))
    ctx.fail(
        "expects {\"target\": \"object path\", \"op\": \"Name\"} (with \"component\" and \"arg\" if needed), "
        "got " +
        describeJson(j));
  // Unknown keys are refused, so a slip such as "args" is reported instead of leaving the handler
  // without its argument.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "component" && it.key() != "op" && it.key() != "arg")
      ctx.fail("has no handler setting '" + it.key() + "' (target, component, op, arg)");
  if (!j["op"].is_string() || j["op"].get<std::string>().empty())
    ctx.fail("expects \"op\" to name an operation, got " + describeJson(j["op"]));
  out.op = j["op"].get<std::string>();
  out.component.clear();
  if (j.contains("component")) {
    if (!j["component"].is_string())
      ctx.fail("expects \"component\" to name a class, got " + describeJson(j["component"]));
    out.component = j["component"].get<std::string>();
    // With a class named, the operation can be checked now; without one, only the deferred check
    // can tell.
    const TypeInfo* ti = ctx.world.types().find(out.component);
    if (!ti) ctx.fail("names no component class '" + out.component + "'");
    if (!ti->operation(out.op))
      ctx.fail("calls '" + out.op + "', which " + out.component + " does not offer");
  }
  out.arg = Value();
  if (j.contains("arg") && !valueFromJson(j["arg"], out.arg))
    ctx.fail("expects \"arg\" to be a bool, a number or a string, got " + describeJson(j["arg"]));
  if (!j["target"].is_string())
    ctx.fail("expects \"target\" to be an object path, got " + describeJson(j["target"]));
  FieldTraits<Handle<Object>>::read(j["target"], out.target, ctx);
  // Once the target is found: it must carry the operation, with an argument that suits it.
  ctx.defer([&out, path = j["target"].get<std::string>()](LoadContext& c) {
    // `out` is held by reference, so the ButtonCall must stay at its address until this has run;
    // the path is a copy.
    Object* o = out.target.get();
    // Without a target there is nothing to check here; click() logs it if it is still missing
    // then.
    if (!o) return;
    const OperationInfo* op = nullptr;
    // Takes the first match in component order, the rule click() follows, so the argument is
    // checked against the operation that would run.
    for (auto& comp : o->components())
      if (!op && (out.component.empty() || comp->type().name == out.component))
        op = comp->type().operation(out.op);
    if (!op) {
      // A named class was already found to offer the operation, so no match means that the object
      // lacks the component.
      if (!out.component.empty()) c.fail("targets '" + path + "', which has no " + out.component);
      c.fail("calls '" + out.op + "', which no component of '" + path + "' offers");
    }
    if (!argFits(op->argKind, out.arg))
      c.fail("calls '" + out.op + "' with an argument that does not suit it" +
             (op->argKind.empty() ? std::string(" (it takes none)") : " (it takes a " + op->argKind + ")"));
  });
}

// The strings are the keys and values that content uses. The "Click" operation lets another
// button's handler press this one by name.
void Button::reflect(Reflect<Button>& r) {
  r.field("interactable", &Button::interactable)
      .enumField("transition", &Button::transition,
                 {{"none", Transition::None},
                  {"colorTint", Transition::ColorTint},
                  {"spriteSwap", Transition::SpriteSwap}})
      .field("normalColor", &Button::normalColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor)
      .field("pressedSprite", &Button::pressedSprite)
      .field("disabledSprite", &Button::disabledSprite)
      .field("targetGraphic", &Button::targetGraphic)
      .field("onClick", &Button::onClick)
      .op("Click", &Button::click);
}
TD_DEFINE_COMPONENT(Button)

Image* Button::target() const {
  if (Image* i = targetGraphic.get()) return i;
  return getComponent<Image>();
}

Button::State Button::state() const {
  // Disabled wins over held. The held flag is left alone, so a button that becomes usable again
  // while held shows as pressed.
  if (!usable()) return State::Disabled;
  return held_.on ? State::Pressed : State::Normal;
}

// Both parameters come in as the image's own and are changed in place. A swapped sprite points
// into this button, so it must not be kept beyond the button's life. With no sprite for the state,
// the image keeps its own.
void Button::applyTransition(Color& color, const Sprite*& sprite) const {
  if (transition == Transition::None) return;
  const State st = state();
  if (transition == Transition::ColorTint) {
    const Color tint = st == State::Pressed    ? pressedColor
                       : st == State::Disabled ? disabledColor
                                               : normalColor;
    // The tint multiplies alpha as well: an image at alpha 0.5 under the default disabled colour
    // shows at 0.25.
    color = {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
  } else if (st == State::Pressed && !pressedSprite.empty()) {
    sprite = &pressedSprite;
  } else if (st == State::Disabled && !disabledSprite.empty()) {
    sprite = &disabledSprite;
  }
}

// Neither usable() nor the held flag is tested here, so a call from code runs the handlers of a
// disabled button too.
void Button::click() {
  // Handlers may destroy this button or load a scene: work from copies and handles.
  const std::vector<ButtonCall> calls = onClick;
  const std::vector<std::function<void()>> fns = listeners_.fns;
  const std::string where = "Button on '" + object().path() + "': ";
  Log& log = world().log();
  for (const ButtonCall& call : calls) {
    // Looked up at its turn, since an earlier handler may have destroyed this target.
    Object* o = call.target.get();
    if (!o) {
      log.write(where + "the target of '" + call.op + "' is gone");
      continue;
    }
    std::vector<Handle<Component>> comps;
    for (auto& c : o->components()) comps.emplace_back(c.get());
    bool done = false;
    for (auto& h : comps) {
      Component* c = h.get();
      if (!c || (!call.component.empty() && c->type().name != call.component) ||
          !c->type().operation(call.op))
        continue;
      // A refused argument still ends the search: it is logged once and no other component is
      // tried.
      if (!c->callOperation(call.op, call.arg))
        log.write(where + "'" + call.op + "' does not take that argument");
      done = true;
      break;
    }
    if (!done) log.write(where + "no component of '" + o->name() + "' offers '" + call.op + "'");
  }
  // Runs from the copy, so a listener added during this click waits for the next one.
  for (auto& fn : fns) fn();
}

}  // namespace td
