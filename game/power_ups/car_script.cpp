/*
 * Torque on both tires and the body drives the vehicle, and the sign of movement sets the
 * direction. onCreated publishes the stay time in GameSession for the button's timer and the bar,
 * and stayAndLeave then runs the arrival, the departure and the removal. Disabling the vehicle
 * tells the cursor to settle the break force.
 */
#include "game/power_ups/car_script.h"

#include "game/player/effector_object.h"
#include "game/session/game_session.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/animator.h"

void CarScript::reflect(td::Reflect<CarScript>& r) {
  r.field("frontTire", &CarScript::frontTire)
      .field("backTire", &CarScript::backTire)
      .field("carRigidBody", &CarScript::carRigidBody)
      .field("speed", &CarScript::speed)
      .field("_time", &CarScript::_time);
}
TD_DEFINE_COMPONENT(CarScript)

void CarScript::onCreated() {
  GameSession& s = GameSession::of(world());
  s._howLongItWillStay = _time;
  s._isCarEnabled = false;
  if (td::Object* cursor = world().find("Effector")) _cursor = cursor->getComponent<Effector_Object>();
}

void CarScript::onEnabled() {
  GameSession::of(world())._isCarEnabled = true;
}

void CarScript::onStarted() {
  _anim = getComponent<td::Animator>();
  movement = kArriving;
  startRoutine(stayAndLeave());
}

void CarScript::onPhysicsStep() {
  // With speed 1000 and a 0.02 s step the torque is -20 while arriving and 44 while leaving.
  const float torque = movement * speed * static_cast<float>(world().time().stepLength);
  for (auto* body : {frontTire.get(), backTire.get(), carRigidBody.get()})
    if (body) body->addTorque(torque);
}

td::Routine CarScript::stayAndLeave() {
  // Kept in a local because another car may write the shared field during the waits. A stay of 5 s
  // turns the car at 5 s, starts the animation at 12 s and removes it at 13.1 s.
  const double stay = GameSession::of(world())._howLongItWillStay;
  co_await td::WaitSeconds{stay};
  movement = kLeaving;
  GameSession::of(world())._isCarEnabled = false;
  co_await td::WaitSeconds{stay + kLeaveExtra};
  if (_anim) _anim->SetTrigger("cartimeout");
  world().destroy(&object(), kTimeoutAnimation);
}

void CarScript::onDisabled() {
  // While the level unloads the cursor may be gone already.
  if (_cursor && _cursor->object().alive()) _cursor->CarPowerUpDisable();
}
