// The audio service of a world: reads clips from the content folder (once each), hands out voices to
// audio sources and plays them on the device that the backend chose. Headless by default: a recording
// device that tests read.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/headless_audio_device.h"
#include "platform/core/system.h"

namespace td {

class World;

/// What a sound is, for the player's volume settings.
enum class AudioCategory : uint8_t { Effects, Music };

class AudioService final : public System {
 public:
  static constexpr ServicePlace kPlace = ServicePlace::Audio;
  explicit AudioService(World& world);
  ~AudioService() override;

  /// The clip at a content path ("sounds/click.wav"), read on first use and shared while anything holds
  /// it; once nothing does (the scene that played it is gone) it is freed and read again when asked for.
  /// Throws AudioError.
  AudioClipRef clip(const std::string& contentPath);

  /// Replaces the device; every voice falls silent and sources pick new voices on their next play.
  void setDevice(std::unique_ptr<AudioDevice> device);
  AudioDevice& device() { return *device_; }
  /// The recording device when it is the one in use (the default), else nullptr.
  HeadlessAudioDevice* recorder() {
    auto* d = dynamic_cast<HeadlessAudioDevice*>(device_.get());
    return d && d->recording() ? d : nullptr;
  }

  /// A new voice for a source. Ids are never reused within one device.
  VoiceId newVoice() { return ++lastVoice_; }
  /// Tells which device a voice id belongs to; a source whose generation differs must get a new voice.
  unsigned generation() const { return generation_; }

  // Voices of sources go through here, so that the category volumes reach each one.
  /// Plays on the device at `s.volume` times the category's volume.
  void play(VoiceId voice, const AudioClipRef& clip, const VoiceSettings& s, AudioCategory category,
            const VoiceContext& ctx);
  void change(VoiceId voice, const VoiceSettings& s);
  void release(VoiceId voice);

  /// The player's volume of a category, 0..1, and the mute over all; they change playing voices at once.
  void setVolume(AudioCategory category, float volume);
  float volume(AudioCategory category) const { return volumes_[static_cast<size_t>(category)]; }
  void setMuted(bool muted);
  bool muted() const { return muted_; }
  /// What a voice's own volume is multiplied by.
  float gain(AudioCategory category) const { return muted_ ? 0.0f : volume(category); }

  /// The device holds or resumes every voice (the app leaves or comes back).
  void setPaused(bool paused);
  bool paused() const { return paused_; }

  /// Advances the device's clock by the frame's real time.
  void draw() override;
  void onAppBackground() override { setPaused(true); }
  void onAppForeground() override { setPaused(false); }

 private:
  World& world_;
  std::unique_ptr<AudioDevice> device_;
  std::map<std::string, std::weak_ptr<const AudioClip>> clips_;
  VoiceId lastVoice_ = 0;
  unsigned generation_ = 1;
  struct VoiceMix {
    VoiceSettings settings;  // as the source asked
    AudioCategory category;
  };
  std::map<VoiceId, VoiceMix> mixes_;
  std::array<float, 2> volumes_{1, 1};
  bool muted_ = false;
  bool paused_ = false;
  void remix();
  VoiceSettings mixed(const VoiceMix& m) const;
};

}  // namespace td
