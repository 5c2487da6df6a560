/*
 * Exposes the shared carousel fields and button operations under the character class.
 */
#include "game/store/player_shop_changer.h"

void playerShopChanger::reflect(td::Reflect<playerShopChanger>& r) {
  reflectCarousel(r);
}
TD_DEFINE_COMPONENT(playerShopChanger)
