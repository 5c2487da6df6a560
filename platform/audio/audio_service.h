// The audio service of a world: reads clips from the content folder (once each), hands out voices to
// audio sources and plays them on the device that the backend chose. Headless by default: a recording
// device that tests read.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/headless_audio_device.h"
#include "platform/core/system.h"

namespace td {

class World;

class AudioService final : public System {
 public:
  static constexpr ServicePlace kPlace = ServicePlace::Audio;
  explicit AudioService(World& world);
  ~AudioService() override;

  /// The clip at a content path ("sounds/click.wav"), read on first use. Throws AudioError.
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

  /// Advances the device's clock by the frame's real time.
  void draw() override;

 private:
  World& world_;
  std::unique_ptr<AudioDevice> device_;
  std::map<std::string, AudioClipRef> clips_;
  VoiceId lastVoice_ = 0;
  unsigned generation_ = 1;
};

}  // namespace td
