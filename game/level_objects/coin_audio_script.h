// CoinAudioScript: the coin sound. When its object is created it plays one of its clips, picked at
// random, and the object goes once the clip has ended.
#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace td {
class AudioSource;
}  // namespace td

class CoinAudioScript : public td::Behaviour {
  TD_COMPONENT(CoinAudioScript)
 public:
  std::vector<td::AudioClipRef> _audioclips;
  td::Handle<td::AudioSource> _audio;

  void onCreated() override;
  void onFrame() override;
};
