// Propellor: propeller blades that spin about their upright axis, so a flat blade turns edge-on and back.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class Propellor : public td::Behaviour {
  TD_COMPONENT(Propellor)
 public:
  /// Degrees per second.
  float speed = 0;

  void onFrame() override;
};
