/*
 * Simulates voice playback by arithmetic instead of sound. Starting a voice stores its clip and
 * settings in a map at position 0; each time step then moves the sounding voices forward and
 * either wraps them or marks them finished. Queries read the same map, while the optional record
 * list is only appended to and so outlives the voices it describes.
 */
#include "platform/audio/headless_audio_device.h"

#include <algorithm>
#include <cmath>

namespace td {

void HeadlessAudioDevice::play(VoiceId voice, const AudioClipRef& clip, const VoiceSettings& s,
                               const VoiceContext& ctx) {
  Voice& v = voices_[voice];
  // A voice id already in use is simply restarted, with no Stop record for the sound it replaces.
  // A null clip leaves the voice known but silent, so a playing voice always has a clip to read.
  v.clip = clip;
  v.settings = s;
  v.position = 0;
  v.playing = clip != nullptr;
  if (recording_ && clip)
    records_.push_back(
        {AudioRecord::Kind::Play, clip->name(), s.volume, s.pitch, s.loop, ctx.source, ctx.time, ctx.frame});
}

void HeadlessAudioDevice::stop(VoiceId voice, const VoiceContext& ctx) {
  auto it = voices_.find(voice);
  // A voice that already ran out gets no Stop record, only one cut short does.
  if (it == voices_.end() || !it->second.playing) return;
  Voice& v = it->second;
  v.playing = false;
  if (recording_)
    records_.push_back({AudioRecord::Kind::Stop, v.clip->name(), v.settings.volume, v.settings.pitch,
                        v.settings.loop, ctx.source, ctx.time, ctx.frame});
}

void HeadlessAudioDevice::change(VoiceId voice, const VoiceSettings& s) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.settings = s;
}

bool HeadlessAudioDevice::isPlaying(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && it->second.playing;
}

void HeadlessAudioDevice::release(VoiceId voice) {
  voices_.erase(voice);
}

void HeadlessAudioDevice::advance(double seconds) {
  if (seconds <= 0 || paused_) return;
  for (auto& [id, v] : voices_) {
    if (!v.playing) continue;
    const double length = v.clip->length();
    // Pitch changes how fast the clip is used up: at pitch 2, if the limits allow it, half a
    // second of time moves one second into the clip.
    v.position += seconds * std::clamp(v.settings.pitch, kMinPitch, kMaxPitch);
    if (v.position < length) continue;
    // The remainder keeps loop timing exact over long steps: position 4.5 in a 2 second clip
    // becomes 0.5. An empty clip ends even when looped, as fmod by zero gives NaN.
    if (v.settings.loop && length > 0)
      v.position = std::fmod(v.position, length);
    else
      v.playing = false;  // ran out by itself: not a stop
  }
}

size_t HeadlessAudioDevice::playCount(const std::string& clip) const {
  return static_cast<size_t>(std::count_if(records_.begin(), records_.end(), [&](const AudioRecord& r) {
    return r.kind == AudioRecord::Kind::Play && r.clip == clip;
  }));
}

size_t HeadlessAudioDevice::playingCount() const {
  return static_cast<size_t>(
      std::count_if(voices_.begin(), voices_.end(), [](const auto& p) { return p.second.playing; }));
}

}  // namespace td
