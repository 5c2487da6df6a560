/*
 * Collects the sprites at start, waits in TimePass, then fades them in onFrame until onAfterFrame
 * removes the object. While lerpTime is 0 the blend leaves the colours unchanged.
 */
#include "game/level_objects/barrel_destroyfade.h"

#include "platform/core/world.h"
#include "platform/render/sprite_renderer.h"

void BarrelDestroyfade::reflect(td::Reflect<BarrelDestroyfade>&) {}
TD_DEFINE_COMPONENT(BarrelDestroyfade)

void BarrelDestroyfade::onStarted() {
  lerptimeStart = false;
  _sprite.clear();
  for (td::SpriteRenderer* s : object().getComponentsInChildren<td::SpriteRenderer>())
    _sprite.emplace_back(s);
  startRoutine(TimePass());
}

td::Routine BarrelDestroyfade::TimePass() {
  co_await td::WaitSeconds{kRestSeconds};
  lerptimeStart = true;
}

void BarrelDestroyfade::onFrame() {
  if (lerptimeStart) lerpTime += kFadeStep;
  // Each frame starts from the last one's colour, so the fade compounds.
  for (auto& s : _sprite)
    if (s) s->setColor(td::Color::lerp(s->color(), td::Color::clear(), lerpTime));
}

void BarrelDestroyfade::onAfterFrame() {
  // The step is per frame, not per second: 38 steps of 0.008 reach 0.304 and pass the limit, so
  // the fade's duration depends on the frame rate.
  if (lerpTime >= kGoneAt) world().destroy(&object());
}
