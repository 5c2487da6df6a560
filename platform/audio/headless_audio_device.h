// The audio device without sound: keeps time for every voice, so that a clip ends when it would, and
// records every play and every stop of a sounding voice for tests.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/audio/audio_device.h"

namespace td {

struct AudioRecord {
  enum class Kind { Play, Stop };
  Kind kind = Kind::Play;
  std::string clip;  // content path of the clip
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  std::string source;  // object path of the audio source
  double time = 0;
  long long frame = 0;
};

class HeadlessAudioDevice final : public AudioDevice {
 public:
  /// `record` false keeps no list: the silent device of a desktop without sound.
  explicit HeadlessAudioDevice(bool record = true) : recording_(record) {}

  void play(VoiceId voice, const AudioClipRef& clip, const VoiceSettings& s,
            const VoiceContext& ctx) override;
  void stop(VoiceId voice, const VoiceContext& ctx) override;
  void change(VoiceId voice, const VoiceSettings& s) override;
  bool isPlaying(VoiceId voice) const override;
  void release(VoiceId voice) override;
  void advance(double seconds) override;
  void setPaused(bool paused) override { paused_ = paused; }
  bool paused() const { return paused_; }
  /// The volume a voice plays at now; 0 for one that is not known.
  float volumeOf(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0f : it->second.settings.volume;
  }

  bool recording() const { return recording_; }
  const std::vector<AudioRecord>& records() const { return records_; }
  void clearRecords() { records_.clear(); }
  /// How many plays of this clip were recorded.
  size_t playCount(const std::string& clip) const;
  /// Voices sounding now.
  size_t playingCount() const;

 private:
  struct Voice {
    AudioClipRef clip;
    VoiceSettings settings;
    double position = 0;  // seconds into the clip
    bool playing = false;
  };
  bool recording_;
  bool paused_ = false;  // held voices keep their place
  std::unordered_map<VoiceId, Voice> voices_;
  std::vector<AudioRecord> records_;
};

}  // namespace td
