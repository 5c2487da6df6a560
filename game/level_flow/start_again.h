// StartAgain: a button behaviour that starts the game over from the first level.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class StartAgain : public td::Behaviour {
  TD_COMPONENT(StartAgain)
 public:
  /// Punch, then loads the scene named "Level 1".
  void StartAgainFromLevOne();
};
