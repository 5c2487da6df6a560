// Where sound goes: the interface that the audio service plays voices through. A voice is one audio
// source's channel on the device; it plays one clip at a time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/audio_clip.h"

namespace td {

using VoiceId = uint32_t;

struct VoiceSettings {
  float volume = 1;  // 0..1
  float pitch = 1;   // playback speed factor; devices play at least kMinPitch
  bool loop = false;
};

/// What a play or stop is about, for devices that keep a record.
struct VoiceContext {
  std::string source;  // path of the object that carries the audio source
  double time = 0;     // game time of the request
  long long frame = 0;
};

class AudioDevice {
 public:
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 3.0f;

  virtual ~AudioDevice() = default;
  /// Starts `clip` on the voice from its beginning, replacing whatever the voice played.
  virtual void play(VoiceId voice, const AudioClipRef& clip, const VoiceSettings& s,
                    const VoiceContext& ctx) = 0;
  /// Stops the voice; nothing happens when it is silent.
  virtual void stop(VoiceId voice, const VoiceContext& ctx) = 0;
  /// Applies new settings to a playing voice at once.
  virtual void change(VoiceId voice, const VoiceSettings& s) = 0;
  virtual bool isPlaying(VoiceId voice) const = 0;
  /// The voice is gone for good (its source was destroyed): stop it and free what it holds.
  virtual void release(VoiceId voice) = 0;
  /// Real time passed since the last call; devices without their own clock use it.
  virtual void advance(double /*seconds*/) {}
  /// Holds every voice where it is (the app went to the background) or lets them go on.
  virtual void setPaused(bool /*paused*/) {}
  /// The output went away (a headset unplugged, the sound server restarted); nothing plays any more.
  virtual bool lost() const { return false; }
};

}  // namespace td
