// PowerUpSliders: a power-up's countdown bar. Enabled when its power-up comes up, it empties over the
// power-up's duration of game time, counted in physics steps against the level's clock, while its fill
// drifts to red; disabled, it takes its normal colour back and counts from full at the next use.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace td {
class Slider;
class Image;
}  // namespace td

class PowerUpSliders : public td::Behaviour {
  TD_COMPONENT(PowerUpSliders)
 public:
  td::Handle<td::Slider> _slider;
  bool OnceEnabled = false;
  /// Level time in seconds at which the countdown started.
  float initializationTime = 0;
  /// The fill image, whose colour drifts to red.
  td::Handle<td::Image> _spriteRenderer;
  td::Color previousColor;
  /// The bubble's bar; otherwise the car's.
  bool _isBubble = false;

  void onCreated() override;
  void onEnabled() override;
  void onPhysicsStep() override;
  void onDisabled() override;

 private:
  float duration();
  bool running();
};
