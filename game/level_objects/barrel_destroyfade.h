// BarrelDestroyfade: on the debris of a broken box, cactus or TNT. The debris lies for 4 seconds, then
// fades by a fixed step each frame and goes once it is nearly invisible.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"

namespace td {
class SpriteRenderer;
}  // namespace td

class BarrelDestroyfade : public td::Behaviour {
  TD_COMPONENT(BarrelDestroyfade)
 public:
  static constexpr double kRestSeconds = 4;
  static constexpr float kFadeStep = 0.008f;
  static constexpr float kGoneAt = 0.3f;

  /// Every sprite renderer shown on the debris when it started.
  std::vector<td::Handle<td::SpriteRenderer>> _sprite;
  /// How far each frame's colour moves toward transparent black.
  float lerpTime = 0;
  bool lerptimeStart = false;

  /// Ends the rest.
  td::Routine TimePass();

  void onStarted() override;
  void onFrame() override;
  void onAfterFrame() override;
};
