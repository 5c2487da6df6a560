#include "game/register_game_types.h"

#include "game/level_flow/start_again.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "platform/core/reflection.h"

// One line per behaviour class, grouped by subsystem.
void registerGameTypes(td::TypeRegistry& types) {
  // Level flow
  types.add<StartAgain>();
  // Persistence
  types.add<PersistanceManager>();
}
