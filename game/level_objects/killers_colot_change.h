// KillersColotChange: a killer obstacle. Once the dead body touches it, it flashes red and white for as
// long as the character stays dead, and always ends white.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"

namespace td {
class SpriteRenderer;
}

class KillersColotChange : public td::Behaviour {
  TD_COMPONENT(KillersColotChange)
 public:
  static constexpr double kPhaseSeconds = 0.2;
  static constexpr td::Color kFlashColor{1, 0.2f, 0.2f, 1};

  td::Handle<td::SpriteRenderer> _spriteRenderer;

  /// A flashing routine is running.
  bool flashing() const { return flashing_; }

  void onStarted() override;
  void onDisabled() override;
  void onCollisionEnter(const td::Collision2D& collision) override;

 private:
  td::Routine ColorChange();
  void paint(td::Color c);
  bool flashing_ = false;
};
