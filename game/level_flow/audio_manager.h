// AudioManager: the music player. One for the whole run: made with its scene, it survives scene loads,
// and a copy made when that scene is entered again removes itself. The main music softens in the store
// and the scene after it and blends back elsewhere; an extra track plays through a run of late levels.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace td {
class AudioSource;
}  // namespace td

class AudioManager : public td::Behaviour {
  TD_COMPONENT(AudioManager)
 public:
  static constexpr float kSoftVolume = 0.5f, kSoftPitch = 0.72f;
  static constexpr float kNormalVolume = 1.0f, kNormalPitch = 1.0f;

  /// The live music player of the world, or nullptr.
  static AudioManager* audioInstance(td::World& w);
  /// The scenes in which the main music is softened.
  static bool softensIn(int buildIndex) { return buildIndex == 1 || buildIndex == 2; }
  /// The levels with the extra track.
  static bool extraTrackIn(int buildIndex);

  td::Handle<td::AudioSource> _source1;
  td::Handle<td::AudioSource> _source2;
  /// Blend progress toward the soft setting.
  float time_f1 = 0;
  /// Blend progress toward the normal setting.
  float time_f2 = 0;
  /// Blend progress per second: a blend completes after 1 / TimeInterval seconds.
  float TimeInterval = 1;
  /// The extra track has been started since its run of levels was entered.
  bool PlayedOnce = false;

  void onCreated() override;
  void onFrame() override;
};
