// AudioSource: the component that plays clips for its object. One clip at a time; play restarts it.
// Volume stays within 0..1. The sound stops when the source is disabled, hidden or destroyed.
//
// Content: {"type": "AudioSource", "clip": "sounds/click.wav", "volume": 0.8, "pitch": 1, "loop": false,
//           "playOnStart": false, "category": "effects"}
// The category ("effects" or "music") picks which of the player's volume settings the sound follows.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_service.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace td {

class AudioService;

class AudioSource final : public Component {
  TD_COMPONENT(AudioSource)
 public:
  const AudioClipRef& clip() const { return clip_; }
  /// Takes effect on the next play; a playing clip goes on.
  void setClip(AudioClipRef c) { clip_ = std::move(c); }
  float volume() const { return volume_; }
  void setVolume(float v);
  float pitch() const { return pitch_; }
  void setPitch(float p);
  bool loop() const { return loop_; }
  void setLoop(bool l);
  bool playOnStart = false;
  AudioCategory category = AudioCategory::Effects;

  /// Plays the clip from its start (restarting it if it plays). Nothing happens without a clip, or while
  /// the source is disabled or its object hidden.
  void play();
  void stop();
  /// The clip sounds now (it has not run out, been stopped or restarted elsewhere).
  bool isPlaying() const;

  void onStarted() override;
  void onDisabled() override;
  void onDestroyed() override;

 private:
  // Voices belong to one source, so a copy (template instance) gets its own on first play.
  struct Voice {
    VoiceId id = 0;
    unsigned generation = 0;
    Voice() = default;
    Voice(const Voice&) {}
    Voice& operator=(const Voice&) { return *this; }
  };
  AudioService* service() const;
  VoiceSettings settings() const { return {volume_, pitch_, loop_}; }
  bool hasVoice() const;
  void pushSettings();
  VoiceContext context() const;

  AudioClipRef clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  Voice voice_;
};

}  // namespace td
