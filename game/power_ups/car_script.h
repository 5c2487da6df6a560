// CarScript: a vehicle called by the car button. It drives toward the character for its stay time, turns
// back and drives off harder, plays its time-out animation and removes itself; when it goes, the cursor
// restores the joints' break force.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"

namespace td {
class Rigidbody2D;
class Animator;
}  // namespace td
class Effector_Object;

class CarScript : public td::Behaviour {
  TD_COMPONENT(CarScript)
 public:
  /// Drive factor while arriving (toward +x) and while leaving (the other way, harder).
  static constexpr float kArriving = -1.0f;
  static constexpr float kLeaving = 2.2f;
  /// After turning back it stays T + this many seconds before its time-out animation.
  static constexpr double kLeaveExtra = 2.0;
  /// The time-out animation's length: the vehicle is removed this long after it starts.
  static constexpr double kTimeoutAnimation = 1.1;

  td::Handle<Effector_Object> _cursor;
  td::Handle<td::Rigidbody2D> frontTire;
  td::Handle<td::Rigidbody2D> backTire;
  td::Handle<td::Rigidbody2D> carRigidBody;
  /// Drive strength.
  float speed = 0;
  float movement = kArriving;
  /// Stay time in seconds.
  float _time = 0;
  td::Handle<td::Animator> _anim;

  void onCreated() override;
  void onEnabled() override;
  void onStarted() override;
  void onPhysicsStep() override;
  void onDisabled() override;

 private:
  td::Routine stayAndLeave();
};
