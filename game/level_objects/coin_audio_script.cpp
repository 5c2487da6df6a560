/*
 * Starts one random clip on creation and then polls the audio source each frame, using the end of
 * playback as the signal to destroy the object.
 */
#include "game/level_objects/coin_audio_script.h"

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/world.h"

void CoinAudioScript::reflect(td::Reflect<CoinAudioScript>& r) {
  r.field("_audioclips", &CoinAudioScript::_audioclips).field("_audio", &CoinAudioScript::_audio);
}
TD_DEFINE_COMPONENT(CoinAudioScript)

void CoinAudioScript::onCreated() {
  td::World& w = world();
  // Returning early needs no cleanup: if the source is missing or silent, onFrame destroys the
  // object.
  if (_audioclips.empty() || !_audio) {
    w.log().write("CoinAudioScript on '" + object().path() +
                  "': " + (_audio ? "_audioclips is empty" : "_audio is not set") + ", no coin sound");
    return;
  }
  // The upper bound is exclusive, so three clips give 0 to 2; the check above rules out an empty
  // range.
  const int pick = w.random().range(0, static_cast<int>(_audioclips.size()));
  _audio->setClip(_audioclips[static_cast<size_t>(pick)]);
  _audio->play();
}

void CoinAudioScript::onFrame() {
  // One of these is left behind by every coin collected; nothing else would ever remove them.
  if (!_audio || !_audio->isPlaying()) world().destroy(&object());
}
