// RandomizeAudio: gives its object's sound a random pitch (and by default a lower volume) once, when it
// starts, so that copies of one sound do not sound the same.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace td {
class AudioSource;
}

class RandomizeAudio : public td::Behaviour {
  TD_COMPONENT(RandomizeAudio)
 public:
  /// The volume drops by up to this much.
  static constexpr float kMaxVolumeDrop = 0.5f;

  td::Handle<td::AudioSource> _audio;
  /// Largest pitch change either way.
  float pitchRandom = 0.3f;
  bool RandomVolume = true;

  void onCreated() override;
  void onStarted() override;
};
