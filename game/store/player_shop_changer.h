// playerShopChanger: the character carousel of the store. Its choice picks the character that the
// levels create (PlayerIndex); owned characters are kept in "playercanvasdata".
#pragma once

#include "game/persistence/player_canvas_data.h"
#include "game/store/shop_changer.h"

class playerShopChanger final : public ShopChanger<PlayerCanvasData> {
  TD_COMPONENT(playerShopChanger)
 public:
  static constexpr const char* kFileName = "playercanvasdata";
  playerShopChanger() : ShopChanger("playerShopChanger", kFileName, &CarIndexData::PlayerIndex) {}
  playerShopChanger(const playerShopChanger&) = default;
};
