// JointBreak: the limb controller on each jointed part of the character. Keeps the normal break force
// of the part's hinge joints, lets the cursor make them unbreakable, detaches the part when one of its
// joints breaks, and lets the body fall apart while the character is dead. Owns the player-killed flag.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/sprite.h"

namespace td {
class ParticleSystem;
class SpriteRenderer;
class HingeJoint2D;
class AudioSource;
}  // namespace td

class JointBreak : public td::Behaviour {
  TD_COMPONENT(JointBreak)
 public:
  /// The copy of the break effect made at a break lives this long.
  static constexpr double kBreakEffectLife = 1.4;
  static constexpr const char* kSharedEffect = "JointBreak_particle";

  td::Handle<td::ParticleSystem> _particle;
  /// The sprite shown once the character is dead.
  td::Sprite _faces;
  td::Handle<td::SpriteRenderer> _spriteRenderer;
  /// This part's death effects ran, or the neck broke.
  bool isBroken = false;
  /// A break of this part kills the character.
  bool _IsNeck = false;
  std::vector<td::Handle<td::HingeJoint2D>> _hingeJoints;
  float _previousBreakForce = 0;
  td::Handle<td::ParticleSystem> _particleInstantiated;
  bool _particlePlayedOnce = false;
  td::Handle<td::AudioSource> _audio;
  /// The death sound has not been played since the part was enabled.
  bool PlayAudio = true;

  void ChangeForceToInfinity();
  void ChangeForceBackToNormal();

  void onEnabled() override;
  void onStarted() override;
  void onFrame() override;
  void onJointBroken(td::HingeJoint2D& joint) override;
};
