#include "game/level_objects/star_shine.h"

#include "platform/core/world.h"
#include "platform/render/animator.h"

void Star_Shine::reflect(td::Reflect<Star_Shine>& r) {
  r.field("_anim", &Star_Shine::_anim);
}
TD_DEFINE_COMPONENT(Star_Shine)

void Star_Shine::onStarted() {
  _anim = getComponent<td::Animator>();
  if (_anim) startRoutine(StartShinning());
}

td::Routine Star_Shine::StartShinning() {
  // The wait comes first, so that stars placed together do not shine in step.
  for (;;) {
    co_await td::WaitSeconds{world().random().range(0.0f, kMaxWait)};
    if (td::Animator* anim = _anim.get()) anim->SetTrigger(kTrigger);
  }
}
