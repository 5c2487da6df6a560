#include "game/level_objects/propellor.h"

#include "platform/core/world.h"

void Propellor::reflect(td::Reflect<Propellor>& r) {
  r.field("speed", &Propellor::speed);
}
TD_DEFINE_COMPONENT(Propellor)

void Propellor::onFrame() {
  td::Transform& t = transform();
  const float turn = speed * static_cast<float>(world().time().deltaTime);
  t.setLocalRotation(t.localRotation() * td::Quat::euler(0, turn, 0));
}
