// AddForceAtRandomDir: a loose body that jumps up and to a random side once, when it starts, with a
// slight random tilt.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace td {
class Rigidbody2D;
}

class AddForceAtRandomDir : public td::Behaviour {
  TD_COMPONENT(AddForceAtRandomDir)
 public:
  static constexpr td::Vec2 kUpLeft{-5, 20};
  static constexpr td::Vec2 kUpRight{5, 20};
  static constexpr float kImpulse = 10;
  /// The tilt is frame time × a whole number of degrees below this.
  static constexpr int kTiltRange = 360;

  td::Handle<td::Rigidbody2D> _rb;

  void onStarted() override;
};
