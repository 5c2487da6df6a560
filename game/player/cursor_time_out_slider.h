// cursorTimeOutSlider: the time-out bar of the cursor. Drains while the pointer is held, refills while it
// is released, at rates chosen by the cursor upgrade bought in the store; warns and turns red when low.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace td {
class Slider;
class Animator;
}  // namespace td

class cursorTimeOutSlider : public td::Behaviour {
  TD_COMPONENT(cursorTimeOutSlider)
 public:
  /// Below this the fill, the line and the cursor turn red and the cursor no longer pulls.
  static constexpr float kRedBelow = 1.0f;
  /// Below this the animator's "timeout" flag is on.
  static constexpr float kWarnBelow = 1.4f;

  td::Handle<td::Slider> _slider;
  /// Drain per second while the pointer is held.
  float HowMuchSubtraction = 0;
  td::Color _previousCol;
  /// Refill per second on top of the drain while the pointer is released.
  float fillSpeed = 0.8f;
  td::Handle<td::Animator> _anim;

  /// Takes the drain and refill of an upgrade tier (8, 10, ... 20); any other tier changes nothing.
  /// Returns whether the tier was known.
  bool ApplyUpgrade(int cursorSliderUpgradeValue);

  void onStarted() override;
  void onFrame() override;
};
