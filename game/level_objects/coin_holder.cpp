/*
 * Settles at start how many coins the box holds, then on contact scatters them, plays the burst
 * and destroys itself. The shared work is done by the level_objects helpers.
 */
#include "game/level_objects/coin_holder.h"

#include "game/level_objects/coin_release.h"
#include "platform/core/world.h"
#include "platform/physics/collider_2d.h"

void coinHolder::reflect(td::Reflect<coinHolder>& r) {
  r.field("_coins", &coinHolder::_coins)
      .field("_numberOfCoins", &coinHolder::_numberOfCoins)
      .field("RandomNess", &coinHolder::RandomNess)
      .field("_coinCollectedParticle", &coinHolder::_coinCollectedParticle);
}
TD_DEFINE_COMPONENT(coinHolder)

void coinHolder::onStarted() {
  // In a restarted level the box still bursts and disappears, but with zero coins.
  if (level_objects::coinsWithheld(world())) _numberOfCoins = 0;
  level_objects::reportUnset(*this,
                             {{"_coins", &_coins}, {"_coinCollectedParticle", &_coinCollectedParticle}});
}

void coinHolder::onTriggerEnter(td::Collider2D& other) {
  const td::Object& o = other.object();
  // Other bodies, such as debris, pass through without opening the box.
  if (!o.compareTag("Player") && !o.compareTag("bubble")) return;
  td::World& w = world();
  const td::Vec3 at = transform().position();
  level_objects::scatterCoins(w, _coins, at, _numberOfCoins, RandomNess);
  level_objects::playEffect(w, _coinCollectedParticle, at);
  w.destroy(&object());
}
