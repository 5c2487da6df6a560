/*
 * Spins its object by speed times frame time, reusing the last quaternion while that angle stays
 * the same.
 */
#include "game/level_objects/propellor.h"

#include <bit>

#include "platform/core/world.h"

void Propellor::reflect(td::Reflect<Propellor>& r) {
  r.field("speed", &Propellor::speed);
}
TD_DEFINE_COMPONENT(Propellor)

void Propellor::onFrame() {
  td::Transform& t = transform();
  const float turn = speed * static_cast<float>(world().time().deltaTime);
  const auto bits = std::bit_cast<uint32_t>(turn);
  // turnKnown_ is needed because turnBits_ starts at 0, which is also the bit pattern of a zero
  // turn.
  if (!turnKnown_ || bits != turnBits_) {
    frameTurn_ = td::Quat::euler(0, turn, 0);
    turnBits_ = bits;
    turnKnown_ = true;
  }
  t.setLocalRotation(t.localRotation() * frameTurn_);
}
