/*
 * Makes the AudioSource component known to the type registry passed in.
 */
#include "platform/audio/register_audio_types.h"

#include "platform/audio/audio_source.h"

namespace td {

void registerAudioTypes(TypeRegistry& types) {
  types.add<AudioSource>();
}

}  // namespace td
