// Propellor: propeller blades that spin about their upright axis, so a flat blade turns edge-on and back.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

class Propellor : public td::Behaviour {
  TD_COMPONENT(Propellor)
 public:
  /// Degrees per second.
  float speed = 0;

  void onFrame() override;

 private:
  // Frames mostly last the same, so the turn of one is worked out once per frame length (keyed by the
  // angle's bits).
  bool turnKnown_ = false;
  uint32_t turnBits_ = 0;
  td::Quat frameTurn_;
};
