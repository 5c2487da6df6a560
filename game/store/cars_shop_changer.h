// carsShopChanger: the vehicle carousel of the store. Its choice picks the car that the levels' car
// button brings (CarIndex); owned vehicles are kept in "playerdata".
#pragma once

#include "game/persistence/player_data.h"
#include "game/store/shop_changer.h"

class carsShopChanger final : public ShopChanger<PlayerData> {
  TD_COMPONENT(carsShopChanger)
 public:
  static constexpr const char* kFileName = "playerdata";
  carsShopChanger() : ShopChanger("carsShopChanger", kFileName, &CarIndexData::CarIndex) {}
  carsShopChanger(const carsShopChanger&) = default;
};
