// Water_Effect: a pool of water or lava. The surface ripples by widening its tiled sprite and snapping
// back once it has doubled; the torso falling in splashes, and lava kills.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace td {
class SpriteRenderer;
}

class Water_Effect : public td::Behaviour {
  TD_COMPONENT(Water_Effect)
 public:
  static constexpr int kSplashParticles = 40;
  /// Water splashes this far below the torso's centre, where the body meets the surface.
  static constexpr float kWaterSplashDrop = 0.5f;

  td::Handle<td::SpriteRenderer> _spriteRenderer;
  /// The drawn size when the pool started.
  td::Vec2 PreviousWidth;
  /// Growth of the drawn width, world units per second.
  float waterSpeed = 10;
  bool isLava = false;

  void onStarted() override;
  void onFrame() override;
  void onTriggerEnter(td::Collider2D& other) override;

 private:
  void splashAt(td::Vec3 at);
  bool animates_ = false;
};
