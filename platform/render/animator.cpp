/*
 * Plays a controller's clips on an object and its children as a state machine. Each frame onFrame
 * advances the clip time, lets apply() write the curves to the targets, fires the events passed on
 * the way and then tries the transitions; a new state goes through enter(), which looks up the
 * targets again. run_ holds this playback state, while triggers_ and bools_ hold the parameters.
 * Two shortcuts save work: `settled` skips apply() while nothing moves, and `transitionsIdle`
 * skips the transitions until a parameter, the state or a known exit time can change the answer.
 */
#include "platform/render/animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/world.h"
#include "platform/render/animatable.h"
#include "platform/render/line_renderer.h"

namespace td {

void Animator::reflect(Reflect<Animator>& r) {
  r.field("controller", &Animator::controller_)
      .field("speed", &Animator::speed)
      .op("SetTrigger", &Animator::SetTrigger)
      .op("ResetTrigger", &Animator::ResetTrigger)
      .op("Play", &Animator::Play);
}
TD_DEFINE_COMPONENT(Animator)

void Animator::note(const std::string& line) {
  // insert() reports whether the line is new, so a problem met every frame is logged once.
  if (run_.reported.insert(line).second)
    world().log().write("Animator on '" + object().path() + "': " + line);
}

void Animator::setController(AnimatorControllerRef c) {
  controller_ = std::move(c);
  run_.state = -1;
  // The clip pointer leads into the old controller's clips, so it must not outlive the change; the
  // next frame enters the new default state.
  run_.clip = nullptr;
  run_.pendingEnter = true;
  paramsChanged();
}

bool Animator::known(const std::string& name, AnimatorController::ParamKind kind) const {
  if (!controller_) return false;
  auto it = controller_->parameters.find(name);
  return it != controller_->parameters.end() && it->second == kind;
}

void Animator::SetTrigger(const std::string& name) {
  if (!controller_) return note("has no controller");
  if (!known(name, AnimatorController::ParamKind::Trigger)) return note("no trigger '" + name + "'");
  if (triggers_.insert(name).second) paramsChanged();
}

void Animator::ResetTrigger(const std::string& name) {
  if (triggers_.erase(name)) paramsChanged();
}

void Animator::SetBool(const std::string& name, bool value) {
  if (!controller_) return note("has no controller");
  if (!known(name, AnimatorController::ParamKind::Bool)) return note("no bool '" + name + "'");
  auto [it, fresh] = bools_.try_emplace(name, value);
  if (fresh || it->second != value) {
    it->second = value;
    paramsChanged();
  }
}

// A bool never set reads as false, so a transition waiting for false can pass before any SetBool.
bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::Play(const std::string& state) {
  if (!controller_) return note("has no controller");
  const int i = controller_->stateIndex(state);
  if (i < 0) return note("no state '" + state + "'");
  // Otherwise the next frame would enter the default state over the one asked for.
  run_.pendingEnter = false;
  enter(i);
}

std::string Animator::currentState() const {
  if (!controller_) return {};
  const int s = run_.state >= 0 && !run_.pendingEnter ? run_.state : controller_->defaultState;
  return controller_->states[static_cast<size_t>(s)].name;
}

const AnimationClip* Animator::clip() const {
  return run_.clip;
}

float Animator::normalizedTime() const {
  const AnimationClip* c = clip();
  // A state without a clip (or with an instant one) has reached every exit time.
  if (!c || !(c->length > 0)) return std::numeric_limits<float>::infinity();
  // Not wrapped for a looping clip: 2.5 seconds into a clip of length 1 gives 2.5, so an exit time
  // of 2 means after two rounds.
  return run_.time / c->length;
}

void Animator::onEnabled() {
  run_.state = -1;
  run_.clip = nullptr;
  run_.pendingEnter = true;
  paramsChanged();
}

void Animator::enter(int state) {
  run_.state = state;
  const int ci = controller_->states[static_cast<size_t>(state)].clip;
  run_.clip = ci >= 0 ? &controller_->clips[static_cast<size_t>(ci)] : nullptr;
  run_.time = 0;
  run_.settled = false;
  paramsChanged();
  run_.targets.clear();
  const AnimationClip* c = clip();
  if (!c) return;
  using P = AnimationCurve::Property;
  for (const AnimationCurve& cu : c->curves) {
    Target t;
    t.property = cu.property;
    Object* o = cu.path.empty() ? &object() : object().findChild(cu.path);
    if (!o) note("clip '" + c->name + "' animates '" + cu.path + "', which does not exist");
    t.object.reset(o);
    if (o && (cu.property == P::Color || cu.property == P::Alpha || cu.property == P::FillAmount)) {
      const bool fill = cu.property == P::FillAmount;
      for (auto& comp : o->components()) {
        if (!cu.component.empty() && comp->type().name != cu.component) continue;
        t.colorPart = fill ? nullptr : detail::componentAs<ColorTarget>(comp.get());
        t.fillPart = fill ? detail::componentAs<FillTarget>(comp.get()) : nullptr;
        if (t.colorPart || t.fillPart) {
          t.component.reset(comp.get());
          t.line = detail::componentAs<LineRenderer>(comp.get()) != nullptr;
          break;
        }
      }
      if (!t.component)
        note("clip '" + c->name + "' animates the " + (fill ? "fill" : "colour") + " of '" + o->path() +
             "', which has " + (cu.component.empty() ? "none" : "no " + cu.component + " with one"));
    }
    // Pushed even when the object or component was not found, because apply() pairs targets with
    // curves by index.
    run_.targets.push_back(std::move(t));
  }
  apply(0);
  // apply(0) can switch this object off, hence the test. Events at time 0 need this call, since
  // onFrame leaves out the start of its interval.
  if (isActiveAndEnabled() && run_.state == state) fireEvents(0, 0, true);
}

// Returns true when this call changed nothing and no curve will move later, so that the caller may
// skip it next time.
bool Animator::apply(float t) {
  const AnimationClip* c = clip();
  if (!c) return false;
  const float ct = c->loop && c->length > 0 ? std::fmod(t, c->length) : t;
  // Time only runs forward, so a curve past its last key stays there; a looping clip comes back to
  // its first keys unless each curve has only one.
  bool still = true;
  using P = AnimationCurve::Property;
  for (size_t i = 0; i < c->curves.size() && i < run_.targets.size(); ++i) {
    const AnimationCurve& cu = c->curves[i];
    Object* o = run_.targets[i].object.get();
    if (!o) continue;
    Target& tg = run_.targets[i];
    const int hold = cu.heldKey(ct);
    // A negative `hold` means sampling on every call; a held key is sampled once. A held curve
    // with several keys still counts as moving when the clip loops or the key is the first,
    // because other keys are yet to come.
    if (hold < 0 || hold != tg.held || (cu.keys.size() > 1 && (c->loop || hold == 0))) still = false;
    if (hold < 0 || hold != tg.held) {
      cu.sample(ct, tg.v);
      tg.held = hold;
      tg.turnKnown = false;
    }
    const float* v = tg.v;
    Transform& tr = o->transform();
    switch (cu.property) {
      case P::Position: {
        // A curve of two values leaves z as it is: (1, 2) on a position with z = 5 gives (1, 2,
        // 5).
        Vec3 p = tr.localPosition(), q{v[0], v[1], cu.width == 3 ? v[2] : p.z};
        if (!(p == q)) {
          tr.setLocalPosition(q);
          still = false;
        }
        // Taken after the write, so that a later difference shows a change made since. If two
        // curves share a transform, their stamps agree after a call without writes, the only kind
        // that lets apply() return true.
        tg.stamp = tr.ownStamp();
        break;
      }
      case P::Scale: {
        Vec3 s = tr.localScale(), q{v[0], v[1], cu.width == 3 ? v[2] : s.z};
        if (!(s == q)) {
          tr.setLocalScale(q);
          still = false;
        }
        tg.stamp = tr.ownStamp();
        break;
      }
      case P::Rotation: {
        const Quat cur = tr.localRotation();
        Quat q;
        if (cu.width == 3 || (cur.x == 0 && cur.y == 0)) {
          // Neither depends on the rotation it replaces, so a held key keeps its rotation.
          if (!tg.turnKnown) {
            tg.turn = cu.width == 3 ? Quat::euler(v[0], v[1], v[2]) : Quat::aroundZ(v[0]);
            tg.turnKnown = true;
          }
          q = tg.turn;
        } else {
          // A one-value curve turns about z alone; on a tilted object the current x and y angles
          // are kept, so the result is worked out anew each time.
          const Vec3 e = cur.eulerAngles();
          q = Quat::euler(e.x, e.y, v[0]);
        }
        if (!(q == cur)) {
          tr.setLocalRotation(q);
          still = false;
        }
        tg.stamp = tr.ownStamp();
        break;
      }
      case P::Color:
      case P::Alpha:
        // colorPart is a raw pointer into the component, so it is used only while the component
        // handle still resolves.
        if (ColorTarget* ct2 = tg.component.get() ? tg.colorPart : nullptr) {
          const Color was = ct2->color();
          Color col = was;
          if (cu.property == P::Alpha) {
            col.a = v[0];
          } else {
            col.r = v[0], col.g = v[1], col.b = v[2];
            if (cu.width == 4) col.a = v[3];
          }
          ct2->setColor(col);
          // Read back because the setter may keep something other than it was given; comparing
          // with the wanted colour could then never match.
          tg.color = ct2->color();
          // A line's colour is two; only one of them can be read back.
          if (!(col == was) || !(tg.color == col) || tg.line) still = false;
        }
        break;
      case P::FillAmount:
        if (FillTarget* f = tg.component.get() ? tg.fillPart : nullptr) {
          const float was = f->fillAmount();
          f->setFillAmount(v[0]);
          tg.fill = f->fillAmount();
          if (!(tg.fill == was)) still = false;
        }
        break;
      case P::Active:
        if (o->activeSelf() != (v[0] >= 0.5f)) {
          o->setActive(v[0] >= 0.5f);
          still = false;
        }
        break;
    }
  }
  return still;
}

// Checks that nobody changed a target since apply() settled; if someone did, onFrame applies the
// clip again and its value wins.
bool Animator::targetsAsLeft() const {
  // The targets are the clip's curves, one each, in order.
  if (!clip()) return false;
  using P = AnimationCurve::Property;
  for (const Target& tg : run_.targets) {
    const Object* o = tg.object.get();
    if (!o) continue;
    switch (tg.property) {
      case P::Position:
      case P::Scale:
      case P::Rotation:
        if (o->transform().ownStamp() != tg.stamp) return false;
        break;
      case P::Color:
      case P::Alpha:
        if (const ColorTarget* ct = tg.component.get() ? tg.colorPart : nullptr;
            ct && !(ct->color() == tg.color))
          return false;
        break;
      case P::FillAmount:
        if (const FillTarget* f = tg.component.get() ? tg.fillPart : nullptr;
            f && !(f->fillAmount() == tg.fill))
          return false;
        break;
      case P::Active:
        if (o->activeSelf() != (tg.v[0] >= 0.5f)) return false;
        break;
    }
  }
  return true;
}

// The first live component that has the operation gets the event, and the search ends there, even
// when the argument does not fit. Returning also avoids walking on through a component list the
// operation may have changed.
void Animator::callEvent(const AnimationEvent& e) {
  for (auto& comp : object().components()) {
    if (!comp->alive() || !comp->type().operation(e.op)) continue;
    if (!comp->callOperation(e.op, e.arg))
      note("event '" + e.op + "' does not fit the argument of " + comp->type().name);
    return;
  }
  note("event '" + e.op + "': no component has that operation");
}

// Events at clip times in (from, to], or [from, to] when `includeFrom`; a looping clip repeats them.
void Animator::fireEvents(float from, float to, bool includeFrom) {
  const AnimationClip* c = clip();
  if (!c || c->events.empty()) return;
  const int state = run_.state;
  // An event can destroy or disable this object or play another state; the remaining events of the
  // old clip are then dropped.
  auto stillHere = [&] { return alive() && isActiveAndEnabled() && run_.state == state && clip() == c; };
  auto inRange = [&](float t) { return (includeFrom ? t >= from : t > from) && t <= to; };
  if (!c->loop) {
    for (const AnimationEvent& e : c->events) {
      if (inRange(e.time)) callEvent(e);
      if (!stillHere()) return;
    }
    return;
  }
  const float L = c->length;
  // A frame far longer than the clip runs each event at most a bounded number of times.
  const long long first = static_cast<long long>(std::floor(from / L));
  // k counts rounds of the clip, at most 65 of them. With L = 1, from = 0.9 and to = 2.1, k runs
  // from 0 to 2 and an event at 0.5 fires once, at 1.5.
  const long long last = std::min(first + 64, static_cast<long long>(std::floor(to / L)));
  for (long long k = first; k <= last; ++k)
    for (const AnimationEvent& e : c->events) {
      if (inRange(e.time + static_cast<float>(k) * L)) callEvent(e);
      if (!stillHere()) return;
    }
}

// The first transition in the list that passes wins, so their order is their priority.
bool Animator::pickTransition() {
  constexpr float kNever = std::numeric_limits<float>::infinity();
  float recheck = kNever;
  for (const AnimatorTransition& t : controller_->transitions) {
    if (t.from >= 0 && t.from != run_.state) continue;
    // From any state, a state is entered again only by a trigger, or a bool would restart it each frame.
    if (t.from < 0 && t.to == run_.state && t.trigger.empty()) continue;
    if (!t.trigger.empty() && !triggers_.count(t.trigger)) continue;
    if (!t.boolName.empty() && GetBool(t.boolName) != t.boolValue) continue;
    if (t.exitTime >= 0 && normalizedTime() < t.exitTime) {
      // Only the exit time stands in the way here, so the nearest such time is when a new look can
      // succeed.
      recheck = std::min(recheck, t.exitTime);
      continue;
    }
    // Used up before enter(), whose events may set the same trigger again; erasing afterwards
    // would lose that.
    if (!t.trigger.empty()) triggers_.erase(t.trigger);
    enter(t.to);
    return true;
  }
  // Time only runs forward: until the nearest exit time or a parameter or state change, every
  // transition fails again the way it just did.
  run_.transitionsIdle = true;
  run_.recheckAt = recheck;
  return false;
}

bool Animator::transitionDue() const {
  if (!run_.transitionsIdle) return true;
  // A state without a clip has infinite normalized time, which would count as reaching an infinite
  // recheckAt every frame; hence the first test.
  return run_.recheckAt != std::numeric_limits<float>::infinity() && !(normalizedTime() < run_.recheckAt);
}

void Animator::onFrame() {
  if (!controller_) return;
  if (run_.pendingEnter || run_.state < 0) {
    run_.pendingEnter = false;
    enter(controller_->defaultState);
    if (!isActiveAndEnabled()) return;
  }
  const float dt = static_cast<float>(world().time().deltaTime) * speed;
  // With time or speed at zero nothing below runs, so a trigger set meanwhile waits.
  if (!(dt > 0)) return;
  const AnimatorState& s = controller_->states[static_cast<size_t>(run_.state)];
  const float from = run_.time;
  run_.time += dt * std::max(0.0f, s.speed);
  if (!run_.settled || !targetsAsLeft()) run_.settled = apply(run_.time);
  if (!isActiveAndEnabled()) return;
  if (run_.clip && !run_.clip->events.empty()) fireEvents(from, run_.time, false);
  if (!alive() || !isActiveAndEnabled()) return;
  if (transitionDue()) pickTransition();
}

}  // namespace td
