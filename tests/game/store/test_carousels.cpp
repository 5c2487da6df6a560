// The vehicle and character carousels: swipes, scrolling, buying and choosing, and their records.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "game/player/effector_object.h"
#include "platform/ui/slider.h"
#include "store_fixture.h"

namespace {

using storetest::Store;

/// The store on a save with these coins, showing the vehicle carousel.
void openCars(Store& s, int coins) {
  // The coins must be on disk before the scene loads, so they go through open() and are not set
  // afterwards. An ASSERT that fails inside open() ends only open(), so the tap below would still
  // run.
  s.open(coins);
  s.tap("VehiclesAndPlayer/CarButton");
}

// The distance is taken from the last swipe and not from frame to frame: 15 then 10 left makes 25,
// past 20, though neither move would do alone. The comparison is strict, so exactly 20 does
// nothing and 21 swipes.
TEST(CarouselSwipes, MovementAddsUpFromTheLastSwipeAndMustPassTwentyPixels) {
  struct Case {
    const char* what;
    // Copied into the carousel's detectSwipeOnlyAfterRelease. With it set, the same 25 pixels
    // leave item 0 shown during the drag and count only at the lift.
    bool onlyAfterRelease;
    std::vector<td::Vec2> moves;  // from the start of the touch, one per frame, then it lifts there
    // Must hold one entry more than moves. The loop reads an entry per move and the lift reads the
    // last one, so a list one short would compare the lift with the last move's item unnoticed.
    std::vector<int> shown;       // the item shown after each move, then after the lift
  };
  // In the drag that goes on, 25 left swipes to item 1 and measuring restarts there. 40 is only 15
  // further, so nothing happens, and 46 is 21 further, which brings item 2.
  const Case cases[] = {
      {"15 then 10 left", false, {{-15, 0}, {-25, 0}}, {0, 1, 1}},
      {"15 then 10 left, on release", true, {{-15, 0}, {-25, 0}}, {0, 0, 1}},
      {"exactly 20 left", false, {{-20, 0}}, {0, 0}},
      {"21 left", false, {{-21, 0}}, {1, 1}},
      {"a drag goes on from the last swipe", false, {{-25, 0}, {-40, 0}, {-46, 0}}, {1, 1, 2, 2}},
      // Vertical: eaten, and measured from there, so 25 more right is a swipe back (from item 0: none).
      {"30 right and 40 down", false, {{30, 40}, {55, 40}}, {0, 0, 0}},
      {"right from item 0", false, {{30, 0}}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each case starts the carousel at item 0 again, which the expected indices
    // count from.
    Store s;
    openCars(s, 0);
    s.cars().detectSwipeOnlyAfterRelease = c.onlyAfterRelease;
    const td::Vec2 start{700, 500};
    s.w.input().feedTouch(0, td::TouchPhase::Began, start);
    s.w.frames(1);
    ASSERT_EQ(s.cars().clicks, 0);
    for (size_t i = 0; i < c.moves.size(); ++i) {
      s.w.input().feedTouch(0, td::TouchPhase::Moved, start + c.moves[i]);
      s.w.frames(1);
      EXPECT_EQ(s.cars().clicks, c.shown[i]) << "after move " << i;
    }
    // The finger lifts where the last move left it, so the lift adds no distance. A change here
    // comes from judging on release, not from extra movement.
    s.w.input().feedTouch(0, td::TouchPhase::Ended, start + c.moves.back());
    s.w.frames(1);
    EXPECT_EQ(s.cars().clicks, c.shown.back()) << "after the lift";
  }
}

TEST(CarouselSwipes, TheDiagonalIsVerticalAndTheNextSwipeIsMeasuredFromItsEnd) {
  Store s;
  openCars(s, 0);
  // A swipe to the right goes to a lower index, which item 0 would swallow. Starting from item 2
  // leaves room for both a wrong swipe on the first move and the right one on the second to show.
  s.cars().RightScroll();
  s.cars().RightScroll();
  ASSERT_EQ(s.cars().clicks, 2);
  s.w.input().feedTouch(0, td::TouchPhase::Began, {700, 500});
  s.w.frames(1);
  s.w.input().feedTouch(0, td::TouchPhase::Moved, {730, 540});  // 30 right, 40 down
  s.w.frames(1);
  EXPECT_EQ(s.cars().clicks, 2);
  s.w.input().feedTouch(0, td::TouchPhase::Moved, {751, 540});  // 21 right of where it was eaten
  s.w.frames(1);
  EXPECT_EQ(s.cars().clicks, 1);
}

// The pointer goes 15 and then 30 pixels left of the press, so only the second move passes 20. The
// release must not count those 30 pixels a second time.
TEST(CarouselSwipes, TheMouseDragsLikeAFinger) {
  Store s;
  s.open(0);
  s.tap("VehiclesAndPlayer/PlayerButton");
  s.w.press({700, 500});
  s.w.frames(1);
  s.w.input().feedPointerMove({685, 500});
  s.w.frames(1);
  EXPECT_EQ(s.players().clicks, 0);
  s.w.input().feedPointerMove({670, 500});
  s.w.frames(1);
  EXPECT_EQ(s.players().clicks, 1);
  s.w.release();
  s.w.frames(1);
  EXPECT_EQ(s.players().clicks, 1);
}

TEST(CarouselSwipes, OnlyATouchThatBeganWhileShownSwipes) {
  Store s;
  openCars(s, 0);
  // A finger comes down on the carousel, the view is left and opened again, and the finger lifts far
  // away: that was no swipe on the carousel shown now.
  s.w.input().feedTouch(0, td::TouchPhase::Began, {1700, 900});
  s.w.frames(1);
  // Direct calls change the view without another press, so the touch that began at x 1700 is still
  // the one that ends at 200. Those 1500 pixels would be a swipe if its start were remembered.
  s.store().BackButton();
  s.w.frames(1);
  s.store().CarButton();
  s.w.frames(1);
  s.w.input().feedTouch(0, td::TouchPhase::Ended, {200, 900});
  s.w.frames(1);
  EXPECT_EQ(s.cars().clicks, 0);
}

TEST(CarouselScroll, TheEndsKeepTheIndexAndTheRowSlidesToTheItemShown) {
  Store s;
  openCars(s, 0);
  auto& c = s.cars();
  c.LeftScroll();
  EXPECT_EQ(c.clicks, 0);
  // Seven steps reach the last item and the other three must be ignored. An index past clickMax
  // would name no item.
  for (int i = 0; i < 10; ++i) c.RightScroll();
  EXPECT_EQ(c.clicks, c.clickMax);
  EXPECT_EQ(c.clickMax, 7);
  // The row moves, not the items, so showing an item means shifting the row by the negative of
  // that item's offset. myPos takes this target at once while the transform needs time to get
  // there, hence the wait and the tolerance of 1.
  const float target = -s.ui("CarsView/Window/CarRow/Item7").transform().localPosition().x;
  EXPECT_FLOAT_EQ(c.myPos.x, target);
  s.w.seconds(3);
  EXPECT_NEAR(c.transform().localPosition().x, target, 1);
  EXPECT_EQ(s.label("CarData/Name"), "Armour");
}

TEST(CarouselBuying, ExactlyTheBalanceBuysAndLeavesNothing) {
  Store s;
  openCars(s, 1200);  // the price of item 2
  s.tap("CarsView/RightScroll");
  s.tap("CarsView/RightScroll");
  s.tap("CarsView/BuyCarButton");
  // The carousel keeps a balance of its own beside the game state's, and a purchase has to bring
  // both down from 1200 to 0.
  EXPECT_EQ(s.cars().Coins, 0);
  EXPECT_EQ(s.data().coins, 0);
  EXPECT_EQ(s.data().CarIndex, 2);
  // saved() waits for writes already asked for but asks for none itself. Reading 0 here therefore
  // shows that the purchase requested the save.
  EXPECT_EQ(s.saved().coins, 0) << "the price waits for the periodic save";
  EXPECT_EQ(s.label("CarData/Coins/CoinText"), "0");
  // One coin short buys nothing.
  s.data().coins = 599;
  // One step left of item 2 is item 1, which costs 600, so 599 is a single coin short.
  s.tap("CarsView/LeftScroll");
  s.tap("CarsView/BuyCarButton");
  EXPECT_EQ(s.data().coins, 599);
  EXPECT_EQ(s.data().CarIndex, 2);
  EXPECT_FALSE(s.cars().ShopDataList[1].Selected);
}

TEST(CarouselBuying, AfterBuyingItemThreeTheButtonTellsInUseOwnedAndPrices) {
  Store s;
  openCars(s, 100000);
  for (int i = 0; i < 3; ++i) s.tap("CarsView/RightScroll");
  s.tap("CarsView/BuyCarButton");
  EXPECT_EQ(s.lastSound(), "sounds/punch.wav");
  const int spent = 100000 - s.data().coins;
  EXPECT_EQ(spent, 2000);
  EXPECT_EQ(s.data().CarIndex, 3);
  EXPECT_NE(s.ui("CarsView/BuyCarButton/Pivot").findChild("BigAchievementEffect"), nullptr);
  struct Shown {
    int item;
    const char* label;
    bool coinMark;
  };
  // Items 3 and 0 are owned, and only the one in use says so. Items 1 and 2 are not, so they show
  // a price with the coin mark. The order makes the loops below scroll both ways.
  const Shown shown[] = {
      {3, "<#FFF533>Selected</color>", false}, {2, "1200", true}, {0, "Select", false}, {1, "600", true}};
  for (const Shown& v : shown) {
    SCOPED_TRACE(v.item);
    while (s.cars().clicks > v.item) s.tap("CarsView/LeftScroll");
    while (s.cars().clicks < v.item) s.tap("CarsView/RightScroll");
    EXPECT_EQ(s.label("CarsView/BuyCarButton/Face/Price"), v.label);
    EXPECT_EQ(s.shown("CarsView/BuyCarButton/Face/Coin"), v.coinMark);
  }
  const auto record = s.file<PlayerData>("playerdata");
  EXPECT_EQ(record.Selected, 3);
  // One flag per item, by index: item 0, owned from the start, and item 3, just bought. Browsing
  // past items 1 and 2 must not mark them.
  EXPECT_EQ(record.Select, (std::vector<bool>{true, false, false, true, false, false, false, false}));
  // The one in use again: a click, no cost, still in use.
  s.tap("CarsView/RightScroll");
  // The table ended on item 1, so these two steps right stop at item 3, the one in use.
  s.tap("CarsView/RightScroll");
  s.tap("CarsView/BuyCarButton");
  EXPECT_EQ(s.lastSound(), "sounds/click.wav");
  EXPECT_EQ(100000 - s.data().coins, 2000);
  EXPECT_EQ(s.data().CarIndex, 3);
  // Choosing an owned one costs nothing and moves the choice.
  for (int i = 0; i < 3; ++i) s.tap("CarsView/LeftScroll");
  // Three steps left of item 3 is item 0, owned but no longer in use, so this press takes the
  // choosing path and not the buying one.
  s.tap("CarsView/BuyCarButton");
  EXPECT_EQ(100000 - s.data().coins, 2000);
  EXPECT_EQ(s.data().CarIndex, 0);
  EXPECT_EQ(s.label("CarsView/BuyCarButton/Face/Price"), "<#FFF533>Selected</color>");
}

TEST(CarouselViews, OpeningAgainSlidesBackToTheItemInUseAndItsBars) {
  Store s;
  openCars(s, 100000);
  s.tap("CarsView/RightScroll");
  s.tap("CarsView/RightScroll");
  s.tap("CarsView/BuyCarButton");
  // Items 3 to 5 are only looked at. The choice stays at 2, which is where the view must return.
  for (int i = 0; i < 3; ++i) s.tap("CarsView/RightScroll");
  s.w.seconds(2);
  ASSERT_EQ(s.cars().clicks, 5);
  s.tap("CarAndPanelBut/BackButton");
  s.tap("VehiclesAndPlayer/CarButton");
  EXPECT_EQ(s.cars().clicks, 2);
  const float item2 = -s.ui("CarsView/Window/CarRow/Item2").transform().localPosition().x;
  // The index is back at 2 at once, but the row still stands near item 5, further left and so at a
  // smaller x. Being over 100 short of item 2's place shows that it is on its way.
  EXPECT_LT(s.cars().transform().localPosition().x, item2 - 100) << "it jumped rather than slid";
  s.w.seconds(4);
  EXPECT_NEAR(s.cars().transform().localPosition().x, item2, 1);
  EXPECT_EQ(s.label("CarData/Name"), "Coupe");
  // Eight rows make each frame's bar move compound eightfold: the bars are there within seconds.
  EXPECT_NEAR(s.ui("CarData/SpeedBar").getComponent<td::Slider>()->value(), 80, 0.5);
  EXPECT_EQ(s.label("CarData/SpeedValue"), "80");
  EXPECT_EQ(s.label("CarData/TimeValue"), "5");
}

TEST(CarouselRecords, AChoiceOutsideTheListOpensOnItemZeroAndExtraFlagsAreKept) {
  Store s;
  PlayerData d;
  d.Selected = 20;
  // Twelve flags against eight items: flag 11 belongs to no item and must survive the rewriting of
  // the record. The file is written before the store opens, because the choice is read from it.
  d.Select = std::vector<bool>(12, false);
  d.Select[11] = true;
  BinarySerializer::Save(d, "playerdata");
  openCars(s, 0);
  EXPECT_FALSE(s.w->failed()) << s.w->failure();
  EXPECT_EQ(s.cars().clicks, 0);
  EXPECT_EQ(s.data().CarIndex, 0);
  // Exactly one line: the choice is put right once, and later frames must not report it again.
  EXPECT_EQ(s.w->log().count("carsShopChanger: saved choice 20 is not an item, using item 0"), 1u);
  EXPECT_EQ(s.label("CarsView/BuyCarButton/Face/Price"), "<#FFF533>Selected</color>");
  const auto saved = s.file<PlayerData>("playerdata");
  EXPECT_EQ(saved.Selected, 0);
  EXPECT_EQ(saved.Select.size(), 12u);
  EXPECT_TRUE(saved.Select[11]);
  // A short file: the missing flags are items not owned.
  PlayerCanvasData p;
  // Items 0 and 1 are owned and the rest have no flag. The file is replaced while the store is
  // open but before the character view is first shown, so that view has to read it on opening.
  p.Select = {true, true};
  BinarySerializer::Save(p, "playercanvasdata");
  s.tap("CarAndPanelBut/BackButton");
  s.tap("VehiclesAndPlayer/PlayerButton");
  s.tap("PlayersView/RightScroll");
  EXPECT_EQ(s.label("PlayersView/BuyCarButton/Face/Price"), "Select");
  s.tap("PlayersView/RightScroll");
  EXPECT_EQ(s.label("PlayersView/BuyCarButton/Face/Price"), "800");
}

TEST(CarouselRecords, TheBalanceIsTheGameStatesAndAnUnchangedRecordIsNotWrittenAgain) {
  Store s;
  openCars(s, 5000);
  const std::string file = BinarySerializer::GetFilePath("playerdata");
  // A write still under way could bring the file back after the removal below, and the check that
  // it stays away would then fail for the wrong reason.
  s.waitForSaves();
  ASSERT_TRUE(std::filesystem::exists(file)) << "the first frame writes the record";
  std::filesystem::remove(file);
  // Coins earned elsewhere meanwhile stay.
  s.data().coins = 50;
  s.w.frames(3);
  s.waitForSaves();
  // The carousel opened with 5000. Writing its own copy back each frame would undo the 50 set from
  // outside.
  EXPECT_EQ(s.data().coins, 50);
  EXPECT_EQ(s.label("CarData/Coins/CoinText"), "50");
  EXPECT_FALSE(std::filesystem::exists(file));
  s.data().coins = 5000;
  // Buying item 1 changes the record, so the removed file must appear again. This shows that its
  // absence above came from nothing having changed.
  s.tap("CarsView/RightScroll");
  s.tap("CarsView/BuyCarButton");
  s.waitForSaves();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(s.file<PlayerData>("playerdata").Selected, 1);
}

TEST(CarouselChoice, TheChosenVehicleGoesIntoTheNextLevelAndTheCharacterIntoTheGameState) {
  Store s;
  openCars(s, 100000);
  s.tap("CarsView/RightScroll");
  s.tap("CarsView/BuyCarButton");
  s.tap("CarAndPanelBut/BackButton");
  s.tap("VehiclesAndPlayer/PlayerButton");
  s.w.input().feedTouch(0, td::TouchPhase::Began, {700, 500});
  s.w.frames(1);
  s.w.input().feedTouch(0, td::TouchPhase::Moved, {670, 500});
  s.w.frames(1);
  s.w.input().feedTouch(0, td::TouchPhase::Ended, {670, 500});
  s.w.frames(1);
  s.tap("PlayersView/BuyCarButton");
  EXPECT_EQ(s.data().PlayerIndex, 1);
  EXPECT_EQ(s.file<PlayerCanvasData>("playercanvasdata").Selected, 1);
  s.w->loadScene("Level 1");
  s.w.frames(2);
  ASSERT_FALSE(s.w->failed()) << s.w->failure();
  // The level's object must carry index 1, the vehicle bought before the scene change, so the
  // choice has to outlive the store scene.
  EXPECT_EQ(s.w.get<Effector_Object>("Effector").CarPrefabIndex, 1);
}

}  // namespace
