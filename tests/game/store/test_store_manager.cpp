// The upgrade store: upgrades, refills, views and leaving.
#include <gtest/gtest.h>

#include "platform/render/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "store_fixture.h"

namespace {

using storetest::Store;

// Both prefixes end in a slash and are wrapped in std::string before a name is added, since two C
// strings cannot be joined with +.
const char* kBubble = "Upgrades/BubbleRow/";
const char* kCursor = "Upgrades/CursorRow/";

// A fresh save holds exactly the first price: 1000 - 1000 leaves 0, the level goes from 5 to 6 and
// the price from 1000 to 1200. The second press then meets 1200 with no coins and may change
// nothing but the sound.
TEST(StoreUpgrades, AFreshSavesBubbleUpgradeSpendsTheThousandAndASecondPressOnlyClicks) {
  Store s;
  // Without an argument no game-state record is written first, so the balance and levels below are
  // the defaults of a new save.
  s.open();
  ASSERT_EQ(s.data().coins, 1000);
  EXPECT_EQ(s.label(std::string(kBubble) + "BubbleUpgrade/Face/Price"), "1000");
  EXPECT_EQ(s.label(std::string(kBubble) + "BubbleLevel"), "5");
  s.tap(std::string(kBubble) + "BubbleUpgrade");
  EXPECT_EQ(s.lastSound(), "sounds/punch.wav");
  EXPECT_EQ(s.data().coins, 0);
  EXPECT_EQ(s.data().BubbleSliderUpgradeValue, 6);
  EXPECT_EQ(s.store().bubblePrice, 1200);
  EXPECT_EQ(s.label(std::string(kBubble) + "BubbleUpgrade/Face/Price"), "1200");
  EXPECT_EQ(s.label(std::string(kBubble) + "BubbleLevel"), "6");
  EXPECT_NE(s.ui(std::string(kBubble) + "BubblePivot").findChild("AchievementEffect"), nullptr);
  EXPECT_EQ(s.w.get<td::Animator>("StoreCanvas/Upgrades/BubbleRow").currentState(), "Pop");
  // Both records are on disk at once: an end of the app now keeps the upgrade and its price.
  const auto stored = s.file<StoreManagerData>("storedata");
  EXPECT_EQ(stored.BubbleUpgradePrice, 1200);
  EXPECT_EQ(stored.BubbleSliderValue, 6);
  // The store's record holds both prices, so writing it for the bubble upgrade must leave the
  // cursor's price as it was.
  EXPECT_EQ(stored.CursorUpgradePrice, 800);
  EXPECT_EQ(s.saved().coins, 0);
  EXPECT_EQ(s.saved().BubbleSliderUpgradeValue, 6);

  s.tap(std::string(kBubble) + "BubbleUpgrade");
  EXPECT_EQ(s.lastSound(), "sounds/click.wav");
  EXPECT_EQ(s.data().coins, 0);
  EXPECT_EQ(s.label(std::string(kBubble) + "BubbleLevel"), "6");
  EXPECT_EQ(s.store().bubblePrice, 1200);
}

// Each balance is the exact sum of the prices up to the cap. One price too high would stop the
// climb early, and one too low would leave coins over, so ending at 0 checks every step.
TEST(StoreUpgrades, EachUpgradeClimbsItsPricesToItsCapWhereTheButtonShowsMax) {
  struct Case {
    const char* row;
    const char* button;
    const char* level;
    int coins;  // exactly what the climb costs
    int purchases;
    const char* top;
  };
  const Case cases[] = {
      // 800 + 1200 + 1600 + 2000 + 2400 + 2800; levels 8 .. 20 in steps of 2
      {kCursor, "CursorUpgrade", "CursorLevel", 10800, 6, "20"},
      // 1000 + 1200 + 1400 + 1600 + 1800; levels 5 .. 10, the bubble bar's end
      {kBubble, "BubbleUpgrade", "BubbleLevel", 7000, 5, "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Store s;
    s.open(c.coins);
    const std::string button = std::string(c.row) + c.button;
    for (int i = 0; i < c.purchases; ++i) s.tap(button);
    EXPECT_EQ(s.data().coins, 0);
    EXPECT_EQ(s.label(std::string(c.row) + c.level), c.top);
    const bool cursor = std::string(c.button) == "CursorUpgrade";
    if (cursor)
      EXPECT_EQ(s.data().CursorSliderUpgradeValue, 20);
    else
      EXPECT_EQ(s.data().BubbleSliderUpgradeValue, 10);
    // At the cap the button itself is switched off, besides the change of its face, label and coin
    // mark.
    EXPECT_FALSE(s.ui(button).getComponent<td::Button>()->interactable);
    EXPECT_EQ(s.ui(button + "/Face").getComponent<td::Image>()->sprite().image, "sprites/button_blue.svg");
    EXPECT_EQ(s.label(button + "/Face/Price"), StoreManager::kMaxLabel);
    EXPECT_FALSE(s.shown(button + "/Face/Coin"));
    // The price goes on rising in the record but the label keeps saying Max.
    s.data().coins = 100000;
    // With 100000 coins the balance cannot be what prevents a purchase, so only the cap can.
    s.tap(button);
    EXPECT_EQ(s.data().coins, 100000);
    EXPECT_EQ(s.label(button + "/Face/Price"), StoreManager::kMaxLabel);
    // The other upgrade is untouched.
    const std::string other =
        cursor ? std::string(kBubble) + "BubbleUpgrade" : std::string(kCursor) + "CursorUpgrade";
    EXPECT_TRUE(s.ui(other).getComponent<td::Button>()->interactable);
    EXPECT_TRUE(s.shown(other + "/Face/Coin"));
  }
}

TEST(StoreUpgrades, LevelsAndPricesComeBackOnTheNextVisit) {
  Store s;
  // 2000 pays for two cursor upgrades, 800 now and 1200 on the second visit. The last coin is
  // spent only if the raised price was kept between them.
  s.open(2000);
  s.tap(std::string(kCursor) + "CursorUpgrade");
  ASSERT_EQ(s.data().coins, 1200);
  s.backKey();
  // Leaving waits for a fade, so the menu is not there on the next frame. Half a second is enough
  // for the scene to change.
  s.w.seconds(0.5);
  ASSERT_EQ(s.w->activeSceneIndex(), 0);
  EXPECT_TRUE(s.w.session().FromShop);
  // The scene is loaded again without writing a new save, so what it shows comes from the first
  // visit's records: level 10 at a price of 1200.
  s.w->loadScene(1);
  s.w.frames(2);
  EXPECT_EQ(s.label(std::string(kCursor) + "CursorLevel"), "10");
  EXPECT_EQ(s.label(std::string(kCursor) + "CursorUpgrade/Face/Price"), "1200");
  EXPECT_EQ(s.label(std::string(kBubble) + "BubbleLevel"), "5");
  s.tap(std::string(kCursor) + "CursorUpgrade");
  EXPECT_EQ(s.data().coins, 0);
  EXPECT_EQ(s.label(std::string(kCursor) + "CursorLevel"), "12");
}

// A refill costs 200, and the cases sit on both sides of that price: 200 leaves 0 and turns 10
// into 11, while 199 leaves the coins and the count alone.
TEST(StoreRefills, TwoHundredCoinsBuyOneAndLeaveNothing_OneFewerBuyNothing) {
  struct Case {
    const char* open;
    const char* panel;
    const char* buy;
    int coins, coinsAfter, countAfter;
  };
  const Case cases[] = {
      {"Upgrades/GetBubblePanel", "BubbleRefillPanel", "GetBubbleButton", 200, 0, 11},
      {"Upgrades/GetBubblePanel", "BubbleRefillPanel", "GetBubbleButton", 199, 199, 10},
      {"Upgrades/GetCarPanel", "CarRefillPanel", "GetCarButton", 200, 0, 11},
      {"Upgrades/GetCarPanel", "CarRefillPanel", "GetCarButton", 199, 199, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.buy) + " with " + std::to_string(c.coins));
    Store s;
    s.open(c.coins);
    // Picks which of the two counters the case may change. The other must stay at 10, so a refill
    // credited to the wrong one is caught.
    const bool bubble = std::string(c.buy) == "GetBubbleButton";
    s.tap(c.open);
    ASSERT_TRUE(s.shown(c.panel));
    EXPECT_EQ(s.label(std::string(c.panel) + "/Count"), "10");
    s.tap(std::string(c.panel) + "/" + c.buy);
    EXPECT_EQ(s.data().coins, c.coinsAfter);
    EXPECT_EQ(bubble ? s.data().HowManyBubblesLeft : s.data().HowManyCarsLeft, c.countAfter);
    EXPECT_EQ(bubble ? s.data().HowManyCarsLeft : s.data().HowManyBubblesLeft, 10);
    EXPECT_EQ(s.label(std::string(c.panel) + "/Count"), std::to_string(c.countAfter));
    // The count is shown both in the panel and in the top bar, and a purchase has to refresh the
    // two together.
    EXPECT_EQ(s.label(bubble ? "TopBar/BubblesLeft/Count" : "TopBar/CarsLeft/Count"),
              std::to_string(c.countAfter));
    EXPECT_EQ(s.label(std::string(c.panel) + "/Coins/CoinText"), std::to_string(c.coinsAfter));
    EXPECT_EQ(s.saved().coins, c.coinsAfter);
    s.tap(std::string(c.panel) + "/ExitCarsAndBubblesPurchase");
    EXPECT_FALSE(s.shown("BubbleRefillPanel"));
    EXPECT_FALSE(s.shown("CarRefillPanel"));
  }
}

TEST(StoreLeaving, TheBackKeyWithARefillPanelOpenOnlyClosesItAndTheNextPressLeaves) {
  Store s;
  s.open();
  s.tap("Upgrades/GetCarPanel");
  ASSERT_TRUE(s.shown("CarRefillPanel"));
  s.backKey();
  EXPECT_FALSE(s.shown("CarRefillPanel"));
  // A full second is longer than the fade out of the store, so a leave begun by the first press
  // would have reached the menu by now.
  s.w.seconds(1);
  EXPECT_EQ(s.w->activeSceneIndex(), 1);
  EXPECT_FALSE(s.w.session().FromShop);
  s.backKey();
  // FromShop is set by the press itself, while the store is still the active scene, so it cannot
  // be used to tell that the menu has loaded.
  EXPECT_TRUE(s.w.session().FromShop);
  EXPECT_EQ(s.w.get<td::Animator>("StoreCanvas/FadePanel").currentState(), "FadeIn");
  // The two waits bracket the scene change: still the store after 0.2 seconds, the menu after 0.4.
  // A change to the fade's length has to stay within that or move these numbers.
  s.w.seconds(0.2);
  EXPECT_EQ(s.w->activeSceneIndex(), 1) << "the menu came before the fade";
  s.w.seconds(0.2);
  EXPECT_EQ(s.w->activeSceneIndex(), 0);
}

TEST(StoreLeaving, TheBackAndQuitButtonLeavesOnceWithTheRecordWritten) {
  Store s;
  s.open();
  s.tap("Upgrades/BubbleRow/BubbleUpgrade");
  s.tap("BackButtonQuit");
  ASSERT_TRUE(s.store().BackQuit);
  EXPECT_EQ(s.file<StoreManagerData>("storedata").BubbleUpgradePrice, 1200);
  // Were the leave done again on a later frame, the record would be written with this.
  s.store().bubblePrice = 5;
  s.w.frames(3);
  // The field now holds 5 but the file still says 1200, so the frames after the press did not save
  // again.
  EXPECT_EQ(s.file<StoreManagerData>("storedata").BubbleUpgradePrice, 1200);
  s.w.seconds(0.3);
  EXPECT_EQ(s.w->activeSceneIndex(), 0);
  EXPECT_FALSE(s.w->failed()) << s.w->failure();
}

TEST(StoreViews, EachViewShowsItsGroupsAndTheBackKeyInACarouselOnlyReturns) {
  Store s;
  s.open();
  const char* groups[] = {"Upgrades", "VehiclesAndPlayer", "BackButtonQuit", "Sparkles/Left", "CarsView",
                          "CarData",  "PlayersView",       "PlayerData",     "CarAndPanelBut"};
  // Lists the visible groups in the order of the array above, not in screen order. The expected
  // strings must follow that order, and a group added to the array must be added to them too.
  auto showing = [&] {
    std::string out;
    for (const char* g : groups)
      if (s.shown(g)) out += std::string(out.empty() ? "" : " ") + g;
    return out;
  };
  EXPECT_EQ(showing(), "Upgrades VehiclesAndPlayer BackButtonQuit Sparkles/Left");
  s.tap("VehiclesAndPlayer/CarButton");
  EXPECT_EQ(showing(), "CarsView CarData CarAndPanelBut");
  // QuitNow is off while a carousel is shown and on again once it is left. It decides whether the
  // back key may leave the store.
  EXPECT_FALSE(s.store().QuitNow);
  s.tap("CarAndPanelBut/BackButton");
  EXPECT_EQ(showing(), "Upgrades VehiclesAndPlayer BackButtonQuit Sparkles/Left");
  s.tap("VehiclesAndPlayer/PlayerButton");
  EXPECT_EQ(showing(), "PlayersView PlayerData CarAndPanelBut");
  // One press does one thing: the carousel goes back, the store stays.
  s.backKey();
  EXPECT_EQ(showing(), "Upgrades VehiclesAndPlayer BackButtonQuit Sparkles/Left");
  EXPECT_TRUE(s.store().QuitNow);
  s.w.seconds(1);
  EXPECT_EQ(s.w->activeSceneIndex(), 1);
  EXPECT_FALSE(s.w.session().FromShop);
  s.backKey();
  s.w.seconds(0.5);
  EXPECT_EQ(s.w->activeSceneIndex(), 0);
}

}  // namespace

namespace {

// The carousel's step may come before the store's within a frame: the back key it hands to BackButton
// is spent and does not also leave the store.
TEST(StoreViews, TheBackKeyACarouselTookDoesNotLeaveEvenWhenTheCarouselStepsFirst) {
  // A bare world of two objects, with the carousel listed ahead of the store. QuitNow starts off,
  // as it is with a carousel open, and _carsCanvas names the row so that going back hides it.
  gametest::GameWorld w;
  w.load(nlohmann::json::parse(R"({"objects": [
      {"name": "Row", "components": [{"type": "carsShopChanger", "ShopDataList": [{"_priceS": 0, "_nameS": "A"}],
                                      "clickMax": 0}]},
      {"name": "Store", "components": [{"type": "StoreManager", "QuitNow": false, "_carsCanvas": "Row"}]}]})"),
         1, "Store");
  w.frames(2);
  td::Object& row = w.obj("Row");
  w.input().feedKey(td::Input::kBack);
  w.frames(1);
  EXPECT_TRUE(w.get<StoreManager>("Store").QuitNow) << "the carousel did not go back";
  EXPECT_FALSE(row.activeSelf());
  EXPECT_FALSE(w.session().FromShop) << "one press left the carousel and the store";
  // With the row hidden and QuitNow on, the same key now belongs to the store. This shows that the
  // first press was spent and not that leaving is blocked.
  w.input().feedKey(td::Input::kBack);
  w.frames(1);
  EXPECT_TRUE(w.session().FromShop);
}

}  // namespace

namespace {

TEST(StoreLeaving, QuittingTheAppWritesTheStoreRecordAndTheCarouselsRecord) {
  Store s;
  s.open();
  // The carousel is opened first so that it has its record before a flag in it is changed.
  s.tap("VehiclesAndPlayer/CarButton");
  // Both values are set directly, with no purchase to ask for a save, so they can reach the files
  // only through the writing done on quitting.
  s.store().cursorPrice = 4242;
  s.cars().playerData.Select[5] = true;
  s.w->quit();
  EXPECT_EQ(s.file<StoreManagerData>("storedata").CursorUpgradePrice, 4242);
  EXPECT_TRUE(s.file<PlayerData>("playerdata").Select[5]);
}

}  // namespace
