// The store as shipped, entered from the main menu on a given save; presses go in through the input at
// the screen points of the buttons, as a finger's would.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "game/store/cars_shop_changer.h"
#include "game/store/player_shop_changer.h"
#include "game/store/store_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/text.h"
#include "tests/support/game_world.h"

namespace storetest {

class Store {
 public:
  /// The store opened from the menu, on a save holding `coins` (a fresh save when empty).
  void open(std::optional<int> coins = std::nullopt) {
    if (coins) {
      CarIndexData d;
      d.coins = *coins;
      BinarySerializer::Save(d, "cardata");
    }
    w.openMenu();
    w.frames(1);
    w->loadScene(1);
    w.frames(2);
    ASSERT_FALSE(w->failed()) << w->failure();
    ASSERT_EQ(w->activeSceneName(), "Store");
  }
  CarIndexData& data() { return PersistanceManager::Instance(*w)->carData; }
  /// The game-state record as the file holds it once every save asked for has been written.
  CarIndexData saved() { return file<CarIndexData>("cardata"); }
  /// A record as its file holds it once every save asked for has been written.
  template <class T>
  T file(const char* name) {
    PersistanceManager::Instance(*w)->WaitForSaves();
    return BinarySerializer::Load<T>(name);
  }
  void waitForSaves() { PersistanceManager::Instance(*w)->WaitForSaves(); }
  /// The clip the persistent object's sounds played last: "sounds/click.wav" or "sounds/punch.wav".
  std::string lastSound() {
    const auto& clip = PersistanceManager::Instance(*w)->getComponent<td::AudioSource>()->clip();
    return clip ? clip->name() : "";
  }
  StoreManager& store() { return w.get<StoreManager>("StoreManager"); }
  carsShopChanger& cars() { return *ui("CarsView/Window/CarRow").getComponent<carsShopChanger>(); }
  playerShopChanger& players() {
    return *ui("PlayersView/Window/PlayerRow").getComponent<playerShopChanger>();
  }

  /// An object under the store's canvas by path, shown or not.
  td::Object& ui(const std::string& path) {
    td::Object* o = w.obj("StoreCanvas").findChild(path);
    if (!o) throw std::runtime_error("no object StoreCanvas/" + path);
    return *o;
  }
  bool shown(const std::string& path) { return ui(path).activeInHierarchy(); }
  std::string label(const std::string& path) { return ui(path).getComponent<td::Text>()->text(); }

  void tapAt(td::Vec2 topLeft) { w.tap(topLeft); }
  void tap(const std::string& path) { tapAt(w.screenOf(ui(path))); }
  void backKey() {
    w.input().feedKey(td::Input::kBack);
    w.frames(1);
  }

  gametest::GameWorld w;
};

}  // namespace storetest
