/*
 * Shuttles its object along one axis, using a countdown whose sign picks the direction. onStarted
 * stores the starting Duration as the length of a leg and puts rockets on hold. onFrame waits for
 * StartWorking, which stays set once the player has come near, so a started rocket never stops
 * again here.
 */
#include "game/level_objects/propellor_holder.h"

#include <cmath>

#include "game/player/face_change_collsion.h"
#include "platform/core/world.h"

void propellorHolder::reflect(td::Reflect<propellorHolder>& r) {
  r.field("Speed", &propellorHolder::Speed)
      .field("Duration", &propellorHolder::Duration)
      .field("decreaseFactor", &propellorHolder::decreaseFactor)
      .field("isRightToLeft", &propellorHolder::isRightToLeft)
      .field("isRocket", &propellorHolder::isRocket)
      .field("StartWorking", &propellorHolder::StartWorking)
      .field("HowMuchDistancBetweenPlayerAndRocket", &propellorHolder::HowMuchDistancBetweenPlayerAndRocket);
}
TD_DEFINE_COMPONENT(propellorHolder)

void propellorHolder::onStarted() {
  PreviousDuration = Duration;
  if (isRocket) StartWorking = false;
  // Without such an object the body the level controller bound at the spawn stays.
  if (auto* face = world().findObjectOfType<FaceChangeCollsion>()) _player = &face->object();
}

void propellorHolder::onFrame() {
  // No character counts as far away.
  const td::Object* player = _player.get();
  // Only the horizontal gap counts; height is ignored.
  if (player && std::abs(transform().position().x - player->transform().position().x) <
                    HowMuchDistancBetweenPlayerAndRocket)
    StartWorking = true;
  else if (!StartWorking)
    return;

  const float dt = static_cast<float>(world().time().deltaTime);
  // With Duration 2 and decreaseFactor 1, the first way lasts from 2 to 0, the way back from 0 to
  // -2, and then the timer returns to 2.
  Duration -= dt * decreaseFactor;
  const bool firstWay = Duration >= 0;
  const td::Vec3 velocity =
      isRightToLeft ? td::Vec3{firstWay ? -Speed : Speed, 0, 0} : td::Vec3{0, firstWay ? Speed : -Speed, 0};
  transform().translate(transform().rotation().rotate(velocity * dt));
  if (Duration < -PreviousDuration) Duration = PreviousDuration;
}
