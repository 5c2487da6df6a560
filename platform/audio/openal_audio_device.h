// The desktop's audio device: OpenAL Soft, one OpenAL source per sounding voice and one buffer per clip.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_device.h"

namespace td {

class OpenAlAudioDevice final : public AudioDevice {
 public:
  using LogSink = std::function<void(std::string_view)>;

  /// Opens the default output; nullptr with `why` set when there is none.
  static std::unique_ptr<OpenAlAudioDevice> open(std::string& why, LogSink log = {});
  ~OpenAlAudioDevice() override;
  OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
  OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

  void play(VoiceId voice, const AudioClipRef& clip, const VoiceSettings& s,
            const VoiceContext& ctx) override;
  void stop(VoiceId voice, const VoiceContext& ctx) override;
  void change(VoiceId voice, const VoiceSettings& s) override;
  bool isPlaying(VoiceId voice) const override;
  void release(VoiceId voice) override;
  void advance(double seconds) override;
  void setPaused(bool paused) override;
  bool lost() const override;

 private:
  struct Impl;
  explicit OpenAlAudioDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace td
