// propellorHolder: carries a propeller or a rocket back and forth along one of its own axes, moving the
// transform directly. A rocket holds still until the character comes within its start distance.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class propellorHolder : public td::Behaviour {
  TD_COMPONENT(propellorHolder)
 public:
  /// Travel speed, world units per second.
  float Speed = 0;
  /// Phase timer: counts down through zero (the turn) to -PreviousDuration, then starts again.
  float Duration = 0;
  /// How fast Duration counts down, per second; 0 never turns.
  float decreaseFactor = 0;
  float PreviousDuration = 0;
  /// Horizontal travel, first leftward, instead of vertical travel, first upward.
  bool isRightToLeft = false;
  bool isRocket = false;
  /// The body whose horizontal distance starts a rocket; set again at every spawn.
  td::Handle<td::Object> _player;
  bool StartWorking = true;
  float HowMuchDistancBetweenPlayerAndRocket = 0;

  void onStarted() override;
  void onFrame() override;
};
