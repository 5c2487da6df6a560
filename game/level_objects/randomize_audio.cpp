/*
 * Shifts the pitch and optionally lowers the volume of the AudioSource found at creation, both
 * relative to the values it already has.
 */
#include "game/level_objects/randomize_audio.h"

#include "platform/audio/audio_source.h"
#include "platform/core/world.h"

void RandomizeAudio::reflect(td::Reflect<RandomizeAudio>& r) {
  r.field("pitchRandom", &RandomizeAudio::pitchRandom).field("RandomVolume", &RandomizeAudio::RandomVolume);
}
TD_DEFINE_COMPONENT(RandomizeAudio)

void RandomizeAudio::onCreated() {
  _audio = getComponent<td::AudioSource>();
}

void RandomizeAudio::onStarted() {
  td::AudioSource* audio = _audio.get();
  if (!audio) {
    world().log().write("RandomizeAudio on '" + object().path() + "': no AudioSource to vary");
    return;
  }
  td::Random& random = world().random();
  // With pitchRandom 0.3 a pitch of 1 ends between 0.7 and 1.3.
  audio->setPitch(audio->pitch() + random.range(-pitchRandom, pitchRandom));
  // A volume of 1 ends between 0.5 and 1.
  if (RandomVolume) audio->setVolume(audio->volume() - random.range(0.0f, kMaxVolumeDrop));
}
