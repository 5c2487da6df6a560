/*
 * Gives the body one impulse and one small turn at start, then leaves it to the physics.
 */
#include "game/level_objects/add_force_at_random_dir.h"

#include "platform/core/world.h"
#include "platform/physics/rigidbody_2d.h"

void AddForceAtRandomDir::reflect(td::Reflect<AddForceAtRandomDir>&) {}
TD_DEFINE_COMPONENT(AddForceAtRandomDir)

void AddForceAtRandomDir::onStarted() {
  td::World& w = world();
  _rb = getComponent<td::Rigidbody2D>();
  // The upper bound is exclusive, so this is an even choice between 0 and 1. Normalizing makes the
  // impulse about (±2.4, 9.7), of length 10.
  const td::Vec2 dir = w.random().range(0, 2) == 0 ? kUpLeft : kUpRight;
  if (_rb)
    _rb->addForce(dir.normalized() * kImpulse, td::ForceMode::Impulse);
  else
    w.log().write("AddForceAtRandomDir on '" + object().path() + "': no Rigidbody2D to push");
  // A frame time of 0.02 s and a draw of 180 give 3.6 degrees, added to the existing rotation.
  const float tilt =
      static_cast<float>(w.time().deltaTime) * static_cast<float>(w.random().range(0, kTiltRange));
  td::Transform& t = transform();
  t.setLocalRotation(t.localRotation() * td::Quat::aroundZ(tilt));
}
