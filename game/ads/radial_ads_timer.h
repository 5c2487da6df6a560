// RadialAdsTimer: the revive countdown around the death panel's revive button. Full each time the
// panel shows, it empties in the physics steps and reloads the level when it runs out.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace td {
class Image;
}  // namespace td
class GameManager;

class RadialAdsTimer : public td::Behaviour {
  TD_COMPONENT(RadialAdsTimer)
 public:
  /// Fill lost per physics step, per second of frame time, at 60 frames a second: 5 s in all.
  static constexpr float kDrain = 0.24f;
  /// The same drain per second of game time, at any frame rate. Scaled by the smoothed frame time, as
  /// first designed, the countdown shrank with the frame rate: 2.5 s at 30 frames a second, under a
  /// second on a struggling phone, too short to reach the revive button.
  static constexpr float kDrainPerSecond = kDrain * 50.0f / 60.0f;

  td::Handle<GameManager> _gameManager;
  td::Handle<td::Image> _image;

  void onCreated() override;
  void onStarted() override;
  void onEnabled() override;
  void onPhysicsStep() override;

 private:
  bool reloading_ = false;
};
