/*
 * Turns touches and presses into breaking, coin release and death, according to the flags set on
 * the object. onStarted settles the coin count and reports templates that the flags make
 * necessary. A break runs in a fixed order: debris, then coins, then destruction of the object
 * whose transform both of them read. Death is only signalled, by raising KillPlayer in the shared
 * GameSession.
 */
#include "game/level_objects/destructable_objects.h"

#include "game/level_objects/coin_release.h"
#include "game/session/game_session.h"
#include "platform/core/world.h"
#include "platform/physics/collision_2d.h"

void DestructableObjects::reflect(td::Reflect<DestructableObjects>& r) {
  r.field("_BoxDestroy", &DestructableObjects::_BoxDestroy)
      .field("_coinPrefab", &DestructableObjects::_coinPrefab)
      .field("_numberOfCoinsToInstantiate", &DestructableObjects::_numberOfCoinsToInstantiate)
      .field("RandomNess", &DestructableObjects::RandomNess)
      .field("isBox", &DestructableObjects::isBox)
      .field("isCactus", &DestructableObjects::isCactus)
      .field("isRope", &DestructableObjects::isRope)
      .field("MainMenu", &DestructableObjects::MainMenu);
}
TD_DEFINE_COMPONENT(DestructableObjects)

void DestructableObjects::onStarted() {
  // Zeroing the count first also skips the _coinPrefab check below, since an object that releases
  // nothing needs no coin template.
  if (level_objects::coinsWithheld(world())) _numberOfCoinsToInstantiate = 0;
  if (isBox || isCactus || MainMenu) level_objects::reportUnset(*this, {{"_BoxDestroy", &_BoxDestroy}});
  if ((isBox || isCactus) && _numberOfCoinsToInstantiate > 0)
    level_objects::reportUnset(*this, {{"_coinPrefab", &_coinPrefab}});
}

void DestructableObjects::onCollisionEnter(const td::Collision2D& collision) {
  td::World& w = world();
  const bool player = collision.object->compareTag("Player");
  if (player && isBox) {
    leaveDebris(false);
    releaseCoins();
    w.destroy(&object());
  }
  if (collision.object->compareTag("car") && isCactus) {
    leaveDebris(true);
    releaseCoins();
    w.destroy(&object());
  }
  // A box that is also deadly still kills with the touch that broke it.
  if (player && (isRope || isCactus)) GameSession::of(w).KillPlayer = true;
}

void DestructableObjects::onPointerPressed() {
  if (!MainMenu) return;
  leaveDebris(true);
  world().destroy(&object());
}

// With ownScale the debris copies the object's size, so a menu cactus shrunk to 0.45 bursts into
// pieces of 0.45; without it the debris keeps the scale it was created with.
void DestructableObjects::leaveDebris(bool ownScale) {
  if (!_BoxDestroy) return;
  td::Object* debris = world().instantiate(*_BoxDestroy, transform().position(), transform().localRotation());
  if (ownScale) debris->transform().setLocalScale(transform().localScale());
}

void DestructableObjects::releaseCoins() {
  level_objects::scatterCoins(world(), _coinPrefab, transform().position(), _numberOfCoinsToInstantiate,
                              RandomNess);
}
