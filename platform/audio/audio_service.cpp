/*
 * Stands between audio sources and the output device, scaling each voice by its category's volume
 * and the mute. play() records a voice's own settings in mixes_, change() updates them, and
 * remix() sends all recorded voices to the device again when a volume or the mute changes. The
 * record lasts until release() or a new device, even if the voice has fallen silent.
 */
#include "platform/audio/audio_service.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/world.h"

namespace td {

AudioService::AudioService(World& world) : world_(world), device_(std::make_unique<HeadlessAudioDevice>()) {}

AudioService::~AudioService() = default;

AudioClipRef AudioService::clip(const std::string& contentPath) {
  // Music is megabytes of samples: a menu's tracks are not kept through a level.
  std::weak_ptr<const AudioClip>& held = clips_[contentPath];
  // An expired entry yields null here, and the file is decoded again into the same slot.
  if (AudioClipRef c = held.lock()) return c;
  const std::optional<std::string> bytes = world_.content().read(contentPath);
  if (!bytes) throw AudioError(contentPath + ": no such sound file in the content folder");
  AudioClipRef c = AudioClip::fromBytes(*bytes, contentPath);
  held = c;
  return c;
}

void AudioService::setDevice(std::unique_ptr<AudioDevice> device) {
  device_ = std::move(device);
  // Voices of the old device become stale for their sources, so their mixes go too; a pause in
  // force carries over.
  ++generation_;
  mixes_.clear();
  if (paused_) device_->setPaused(true);
}

VoiceSettings AudioService::mixed(const VoiceMix& m) const {
  // Works on a copy, so the gain never accumulates: 0.8 at category volume 0.5 plays at 0.4, and
  // returns to 0.8 at volume 1.
  VoiceSettings s = m.settings;
  s.volume *= gain(m.category);
  return s;
}

void AudioService::play(VoiceId voice, const AudioClipRef& clip, const VoiceSettings& s,
                        AudioCategory category, const VoiceContext& ctx) {
  const VoiceMix& m = mixes_[voice] = {s, category};
  device_->play(voice, clip, mixed(m), ctx);
}

void AudioService::change(VoiceId voice, const VoiceSettings& s) {
  auto it = mixes_.find(voice);
  if (it == mixes_.end()) {
    device_->change(voice, s);
    return;
  }
  it->second.settings = s;
  device_->change(voice, mixed(it->second));
}

void AudioService::release(VoiceId voice) {
  mixes_.erase(voice);
  device_->release(voice);
}

void AudioService::remix() {
  for (const auto& [voice, m] : mixes_) device_->change(voice, mixed(m));
}

void AudioService::setVolume(AudioCategory category, float volume) {
  // std::clamp would let NaN through, so it is turned into silence first.
  volumes_[static_cast<size_t>(category)] = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  remix();
}

void AudioService::setMuted(bool muted) {
  muted_ = muted;
  remix();
}

void AudioService::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  device_->setPaused(paused);
}

void AudioService::draw() {
  device_->advance(world_.time().unscaledDeltaTime);
}

}  // namespace td
