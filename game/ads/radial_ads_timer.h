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
  /// Fill lost per physics step, per second of smoothed frame time.
  static constexpr float kDrain = 0.24f;

  td::Handle<GameManager> _gameManager;
  td::Handle<td::Image> _image;

  void onCreated() override;
  void onStarted() override;
  void onEnabled() override;
  void onPhysicsStep() override;

 private:
  bool reloading_ = false;
};
