// HeartlyHappy: the character's face. Happy with heart particles while the watched part is held above a
// height, normal otherwise; follows the character's layer switch while the bubble is up.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/render/sprite.h"

namespace td {
class SpriteRenderer;
class ParticleSystem;
}  // namespace td

class HeartlyHappy : public td::Behaviour {
  TD_COMPONENT(HeartlyHappy)
 public:
  td::Sprite _heartlyHappy;
  td::Sprite _normalFace;
  td::Handle<td::SpriteRenderer> _spriteRenderer;
  td::Handle<td::ParticleSystem> HeartParticles;
  /// The watched part is strictly above `HowMuchY` this frame.
  bool _MakeHimHappy = false;
  /// World height above which the face is happy.
  float HowMuchY = 0;
  /// The part of the character whose height counts.
  td::Handle<td::Object> _player;

  void onFrame() override;
};
