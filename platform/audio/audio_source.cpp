/*
 * Connects a component's clip and settings to a voice of the audio service. The voice is acquired
 * on the first play and reused afterwards; setters store their value and push it to the device
 * only if a voice exists. Replacing the device makes the held voice stale, and the next play takes
 * a new one.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_service.h"
#include "platform/core/world.h"

namespace td {

void AudioSource::reflect(Reflect<AudioSource>& r) {
  // Volume, pitch and loop go through their setters, so values from content are limited like those
  // set in code.
  r.field("clip", &AudioSource::clip_)
      .property("volume", &AudioSource::setVolume)
      .property("pitch", &AudioSource::setPitch)
      .property("loop", &AudioSource::setLoop)
      .field("playOnStart", &AudioSource::playOnStart)
      .enumField("category", &AudioSource::category,
                 {{"effects", AudioCategory::Effects}, {"music", AudioCategory::Music}})
      .op("Play", &AudioSource::play)
      .op("Stop", &AudioSource::stop);
}
TD_DEFINE_COMPONENT(AudioSource)

AudioService* AudioSource::service() const {
  return &world().service<AudioService>();
}

// A voice exists only after a play, so the source has an object whenever it has a voice.
bool AudioSource::hasVoice() const {
  // Id 0 means no voice, as the service counts from 1.
  return voice_.id != 0 && voice_.generation == service()->generation();
}

VoiceContext AudioSource::context() const {
  return {object().path(), world().time().time, world().time().frameCount};
}

void AudioSource::setVolume(float v) {
  volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  pushSettings();
}

void AudioSource::setPitch(float p) {
  // The range is -3 to 3, and NaN becomes normal speed.
  pitch_ = std::isnan(p) ? 1.0f : std::clamp(p, -AudioDevice::kMaxPitch, AudioDevice::kMaxPitch);
  pushSettings();
}

void AudioSource::setLoop(bool l) {
  loop_ = l;
  pushSettings();
}

void AudioSource::pushSettings() {
  if (hasVoice()) service()->change(voice_.id, settings());
}

void AudioSource::play() {
  if (!clip_ || !isActiveAndEnabled()) return;
  AudioService* s = service();
  if (!hasVoice()) {
    voice_.id = s->newVoice();
    voice_.generation = s->generation();
  }
  // The category is handed over only here, so changing it during playback takes effect on the next
  // play.
  s->play(voice_.id, clip_, settings(), category, context());
}

void AudioSource::stop() {
  // Goes straight to the device: the voice and its recorded mix stay for another play.
  if (hasVoice()) service()->device().stop(voice_.id, context());
}

bool AudioSource::isPlaying() const {
  return hasVoice() && service()->device().isPlaying(voice_.id);
}

void AudioSource::onStarted() {
  if (playOnStart) play();
}

void AudioSource::onDisabled() {
  stop();
}

void AudioSource::onDestroyed() {
  // A voice from a replaced device is skipped, since the current device does not know it.
  if (hasVoice()) service()->release(voice_.id);
  voice_.id = 0;
}

// The clip is fetched while content is being read, so an unusable sound shows up then and not at
// the first play. JSON null clears the clip.
void FieldTraits<AudioClipRef>::read(const nlohmann::json& j, AudioClipRef& out, LoadContext& ctx) {
  if (j.is_null()) {
    out.reset();
    return;
  }
  if (!j.is_string()) ctx.fail("expects the path of a sound in the content folder, got " + describeJson(j));
  try {
    out = ctx.world.service<AudioService>().clip(j.get<std::string>());
  } catch (const AudioError& e) {
    ctx.fail(std::string("names a sound that cannot be used: ") + e.what());
  }
}

}  // namespace td
