/*
 * Carries a component's requests to its world, which holds the routines and delayed calls of all
 * components in shared lists. Entries are matched to their component by the handle's raw pointer,
 * so they are still found once it is marked dead.
 */
#include "platform/core/component.h"

#include "platform/core/reflection.h"
#include "platform/core/world.h"

namespace td {

Component::~Component() = default;

void Component::setEnabled(bool e) {
  if (e == enabled_ || !alive()) return;
  enabled_ = e;
  // The flag is already stored, so a component that is hidden or not yet created only remembers
  // the choice.
  if (!object_ || !object_->activeInHierarchy() || !created_) return;
  if (e && !running_)
    world().startRunning(*this);
  else if (!e && running_)
    world().stopRunning(*this);
}

void Component::startRoutine(Routine r) {
  if (!object_ || !alive()) return;
  world().beginRoutine(*this, std::move(r));
}

void Component::stopAllRoutines() {
  for (auto& rec : world().routines_)
    if (rec.owner.raw() == this) rec.cancelled = true;
  world().routinesChanged();
}

void Component::invoke(std::string_view op, double delay) {
  world().scheduleCall({Handle<Component>(this), std::string(op), {}, 0}, delay);
}

void Component::invokeTyped(std::function<void(Component&)> call, double delay) {
  // A typed call leaves the name empty and is told apart by its function.
  world().scheduleCall({Handle<Component>(this), {}, std::move(call), 0}, delay);
}

void Component::invokeForeign() {
  world().log().write("delayed call: " + type().name + " was given an operation of a class it is not");
}

void Component::cancelInvoke() {
  std::erase_if(world().calls_, [this](const World::DelayedCall& c) { return c.target.raw() == this; });
}

void Component::cancelInvoke(std::string_view op) {
  std::erase_if(world().calls_, [this, op](const World::DelayedCall& c) {
    // Without the typed check, an empty name would match the typed calls.
    return c.target.raw() == this && !c.typed && c.op == op;
  });
}

bool Component::isInvoking(std::string_view op) const {
  for (auto& c : world().calls_)
    if (c.target.raw() == this && !c.typed && c.op == op) return true;
  return false;
}

bool Component::callOperation(std::string_view op, const Value& arg) {
  const OperationInfo* info = type().operation(op);
  if (!info) return false;
  return info->call(*this, arg);
}

}  // namespace td
