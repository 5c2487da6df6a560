// Camera_Script: the main camera's follow of the character's torso, kept inside the level's vertical
// band, and the short shake when the character dies (once per level).
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace td {
class Camera;
}  // namespace td
class JointBreak;

class Camera_Script : public td::Behaviour {
  TD_COMPONENT(Camera_Script)
 public:
  /// The camera's fixed depth; the bounds restore it after every shake.
  static constexpr float kDepth = -10.0f;
  static constexpr float kShakeAmount = 0.4f;

  /// Smoothing time of the follow, seconds.
  float dampTime = 0.15f;
  /// The follow's velocity, carried from step to step.
  td::Vec3 velocity;
  /// The torso being followed.
  td::Handle<td::Object> target;
  /// The neck's limb controller: its break starts the shake.
  td::Handle<JointBreak> _jointBreak;
  float _yBoundsMax = 0;
  float _yBoundsMin = 0;
  /// How fast the shake time runs out, per second.
  float decreaseFactor = 1;
  /// Shake time left, seconds; spent once per level, a revive does not restore it.
  float shakeDuration = 0.4f;

  /// Follows the "Torso" child of a freshly spawned character and watches its "Neck". Called at every
  /// spawn, possibly before this camera has started.
  void FindPlayerAndAssign(td::Object* PlayerHolder);

  void onPhysicsStep() override;
  void onFrame() override;
};
