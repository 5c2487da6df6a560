/*
 * Plays the punch if a PersistanceManager exists, then loads the first level by name; the handler
 * itself resets neither saved progress nor session flags.
 */
#include "game/level_flow/start_again.h"

#include "game/persistence/behaviours/persistance_manager.h"
#include "game/session/scenes.h"
#include "platform/core/world.h"

void StartAgain::reflect(td::Reflect<StartAgain>& r) {
  r.op("StartAgainFromLevOne", &StartAgain::StartAgainFromLevOne);
}
TD_DEFINE_COMPONENT(StartAgain)

void StartAgain::StartAgainFromLevOne() {
  if (auto* pm = PersistanceManager::Instance(world())) pm->BuyButtons();
  world().loadScene(scenes::kFirstLevel);
}
