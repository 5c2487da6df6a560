/*
 * Fills the caller's registry through the engine modules' own registration calls, then adds the
 * game's behaviours last, keeping no state itself.
 */
#include "game/register_all_types.h"

#include "game/register_game_types.h"
#include "platform/audio/register_audio_types.h"
#include "platform/physics/register.h"
#include "platform/render/register_render_types.h"
#include "platform/ui/register_ui_types.h"

void registerAllTypes(td::TypeRegistry& types) {
  td::registerPhysicsTypes(types);
  td::registerRenderTypes(types);
  td::registerUiTypes(types);
  td::registerAudioTypes(types);
  registerGameTypes(types);
}
