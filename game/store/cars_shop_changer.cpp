/*
 * Exposes the shared carousel fields and button operations under the vehicle class.
 */
#include "game/store/cars_shop_changer.h"

void carsShopChanger::reflect(td::Reflect<carsShopChanger>& r) {
  reflectCarousel(r);
}
TD_DEFINE_COMPONENT(carsShopChanger)
