/*
 * Schedules the destruction of its object when enabled, handing HowMuchTime to the world as the
 * delay.
 */
#include "game/level_objects/coin_particle_system_destroy.h"

#include "platform/core/world.h"

void coinParticleSystemDestroy::reflect(td::Reflect<coinParticleSystemDestroy>& r) {
  r.field("HowMuchTime", &coinParticleSystemDestroy::HowMuchTime);
}
TD_DEFINE_COMPONENT(coinParticleSystemDestroy)

void coinParticleSystemDestroy::onEnabled() {
  world().destroy(&object(), HowMuchTime);
}
