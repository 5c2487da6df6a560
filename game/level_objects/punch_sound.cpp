#include "game/level_objects/punch_sound.h"

#include "game/persistence/behaviours/persistance_manager.h"

void punchSound::reflect(td::Reflect<punchSound>& r) {
  r.op("PlayPunchSound", &punchSound::PlayPunchSound);
}
TD_DEFINE_COMPONENT(punchSound)

void punchSound::PlayPunchSound() {
  // Without the persistent object (a level opened on its own) there is nothing to play it through.
  if (auto* pm = PersistanceManager::Instance(world())) pm->BuyButtons();
}
