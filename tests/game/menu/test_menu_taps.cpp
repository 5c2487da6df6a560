// The main menu driven by an input script's taps, as a headless run does: Play opens the saved level,
// and a bubble refill from its panel turns 200 coins into one more bubble.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_world.h"

namespace {

/// Opens the menu on a save with these values and runs the script's frames from there.
td::HeadlessResult runMenu(gametest::GameWorld& w, const CarIndexData& saved, const std::string& script,
                           long long frames) {
  BinarySerializer::Save(saved, "cardata");
  w.openMenu();
  return w.runScript(script, frames, "menu.txt");
}

TEST(MenuTaps, PlayOpensTheSavedLevel) {
  gametest::GameWorld w;
  CarIndexData saved;
  saved.LevelIndex = 4;
  const td::HeadlessResult r = runMenu(w, saved, "at 3 tap PlayButton\n", 8);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(w->activeSceneIndex(), 4);
}

TEST(MenuTaps, ABubbleRefillSpendsTwoHundredCoins) {
  gametest::GameWorld w;
  CarIndexData saved;
  saved.coins = 200;
  saved.HowManyBubblesLeft = 10;
  const td::HeadlessResult r = runMenu(w, saved, "at 3 tap GetBubblePanel\nat 6 tap GetBubbleButton\n", 10);
  ASSERT_TRUE(r.ok) << r.error;
  const CarIndexData& now = PersistanceManager::Instance(*w)->carData;
  EXPECT_EQ(now.coins, 0);
  EXPECT_EQ(now.HowManyBubblesLeft, 11);
  EXPECT_EQ(w->activeSceneIndex(), 0);
}

}  // namespace
