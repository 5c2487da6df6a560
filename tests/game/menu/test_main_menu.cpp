// The main menu as shipped: presses go in through the input at the screen points of the buttons and of
// the world objects, as a finger's would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "game/menu/cactus_manager_main_menu.h"
#include "game/menu/main_camera_script.h"
#include "game/menu/main_menu_manager.h"
#include "game/menu/storebutton_behaviour.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/animator.h"
#include "platform/ui/text.h"
#include "tests/support/game_world.h"

namespace {

// Drives the menu through real input: a path is resolved to an object, the object to a screen
// point, and the tap goes in at that point. A button that is covered or out of place therefore
// fails the test.
class Menu {
 public:
  // The seed goes to the world's random numbers, so a run with a given seed places the cactuses
  // the same way each time.
  explicit Menu(uint64_t seed = 1) : w(seed) {}
  /// The menu opened on a save with these values (nothing saved when `coins` < 0).
  void open(int coins = -1, int levelIndex = 3) {
    // The record has to be on disk before the menu opens, because the menu loads it then. Fields
    // not set here keep their defaults, such as 10 bubbles and 10 cars.
    if (coins >= 0) {
      CarIndexData d;
      d.coins = coins;
      d.LevelIndex = levelIndex;
      BinarySerializer::Save(d, "cardata");
    }
    w.openMenu();
    w.frames(2);
  }
  // The live record in memory, not the file: a change made through this reference reaches the disk
  // only when the game saves.
  CarIndexData& data() { return PersistanceManager::Instance(*w)->carData; }
  MainMenuManager& menu() { return w.get<MainMenuManager>("MenuManager"); }
  /// Objects under a canvas by path from the canvas, shown or not.
  td::Object& ui(const std::string& path) {
    // Splits at the first slash: "MenuCanvas/TopBar/CoinPanel" looks up "MenuCanvas" in the scene
    // and then "TopBar/CoinPanel" below it. The path therefore needs at least one slash.
    const std::string rest = path.substr(path.find('/') + 1);
    td::Object* o = w.obj(path.substr(0, path.find('/'))).findChild(rest);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  // Asks for the whole hierarchy, so an object that is active itself counts as hidden when a
  // parent is switched off.
  bool shown(const std::string& path) {
    return path.find('/') != std::string::npos ? ui(path).activeInHierarchy()
                                               : w.obj(path).activeInHierarchy();
  }
  std::string label(const std::string& path) { return ui(path).getComponent<td::Text>()->text(); }

  td::Vec2 uiPoint(const std::string& path) { return w.screenOf(ui(path)); }
  td::Vec2 worldPoint(td::Vec2 at) { return w.screenOf(at); }
  void tapAt(td::Vec2 topLeft) { w.tap(topLeft); }
  void tap(const std::string& uiPath) { tapAt(uiPoint(uiPath)); }
  // The key is only queued by the feed; the frame after it lets the menu react before the caller
  // checks anything.
  void backKey() {
    w.input().feedKey(td::Input::kBack);
    w.frames(1);
  }

  gametest::GameWorld w;
};

// The price is tested on both sides of its edge: 200 leaves 0 and 199 buys nothing. With 600 coins
// one press must still buy just one refill and leave 400.
TEST(MenuRefills, TwoHundredCoinsBuyOneAndLeaveNothing_OneFewerBuyNothing) {
  struct Case {
    const char* open;
    const char* buy;
    const char* countLabel;
    int coins;
    int coinsAfter;
    int countAfter;
  };
  const Case cases[] = {
      {"GetBubblePanel", "GetBubbleButton", "BubbleRefillPanel/Count", 200, 0, 11},
      {"GetBubblePanel", "GetBubbleButton", "BubbleRefillPanel/Count", 199, 199, 10},
      {"GetCarPanel", "GetCarButton", "CarRefillPanel/Count", 200, 0, 11},
      {"GetCarPanel", "GetCarButton", "CarRefillPanel/Count", 199, 199, 10},
      {"GetCarPanel", "GetCarButton", "CarRefillPanel/Count", 600, 400, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.buy) + " with " + std::to_string(c.coins));
    Menu m;
    m.open(c.coins);
    const bool bubble = std::string(c.buy) == "GetBubbleButton";
    const std::string panel = bubble ? "MenuCanvas/BubbleRefillPanel" : "MenuCanvas/CarRefillPanel";
    EXPECT_FALSE(m.shown(panel));
    m.tap("MenuCanvas/TopBar/" + std::string(c.open));
    ASSERT_TRUE(m.shown(panel));
    EXPECT_EQ(m.label("MenuCanvas/" + std::string(c.countLabel)), "10");
    m.tap(panel + "/" + c.buy);
    EXPECT_EQ(m.data().coins, c.coinsAfter);
    // `bubble` picks the counter that may change, and the next check reads the other one, so a
    // purchase booked to the wrong refill is noticed.
    EXPECT_EQ(bubble ? m.data().HowManyBubblesLeft : m.data().HowManyCarsLeft, c.countAfter);
    EXPECT_EQ(bubble ? m.data().HowManyCarsLeft : m.data().HowManyBubblesLeft, 10)
        << "the other refill changed";
    // The count shows in the panel and on the top bar's badge, the coins in the top bar and in the
    // panel; all four must follow the purchase.
    EXPECT_EQ(m.label("MenuCanvas/" + std::string(c.countLabel)), std::to_string(c.countAfter));
    EXPECT_EQ(m.label("MenuCanvas/TopBar/" + std::string(c.open) + "/Badge/Count"),
              std::to_string(c.countAfter));
    EXPECT_EQ(m.label("MenuCanvas/TopBar/CoinPanel/CoinText"), std::to_string(c.coinsAfter));
    EXPECT_EQ(m.label(panel + "/Coins/CoinText"), std::to_string(c.coinsAfter));
    // The exit button has the same name in both panels, and after it neither panel may be showing.
    m.tap(panel + "/ExitCarsAndBubblesPurchase");
    EXPECT_FALSE(m.shown("MenuCanvas/CarRefillPanel"));
    EXPECT_FALSE(m.shown("MenuCanvas/BubbleRefillPanel"));
  }
}

// Saves its own record instead of using `open`, which sets only the coins and the level.
TEST(MenuLabels, TheBubbleBadgeAndTheCoinTotalShowTheSavedRecordAtTheStart) {
  Menu m;
  CarIndexData d;
  d.coins = 4321;
  d.HowManyBubblesLeft = 3;
  d.HowManyCarsLeft = 7;
  BinarySerializer::Save(d, "cardata");
  m.w.openMenu();
  m.w.frames(1);
  EXPECT_EQ(m.label("MenuCanvas/TopBar/GetBubblePanel/Badge/Count"), "3");
  EXPECT_EQ(m.label("MenuCanvas/TopBar/GetCarPanel/Badge/Count"), "7");
  EXPECT_EQ(m.label("MenuCanvas/TopBar/CoinPanel/CoinText"), "4321");
  m.data().coins = 12;  // a change from anywhere shows within a frame
  m.w.frames(1);
  EXPECT_EQ(m.label("MenuCanvas/TopBar/CoinPanel/CoinText"), "12");
}

TEST(MenuLabels, BackFromAPausedLevelTheMenuRunsAtNormalSpeedWithTheGameOfTheLevel) {
  Menu m;
  ASSERT_TRUE(m.w.enterFromMenu("Level 1")) << m.w->failure();
  // Changed only in memory after the level was entered, so the 1234 on the menu's label shows that
  // the same record came back with the player.
  PersistanceManager::Instance(*m.w)->carData.coins = 1234;
  m.w->setTimeScale(0);
  m.w->loadScene(0);
  m.w.frames(2);
  EXPECT_EQ(m.w->activeSceneIndex(), 0);
  EXPECT_EQ(m.w->time().timeScale, 1);
  // Coming back to the menu must not leave a second persistent object beside the one that came
  // from the level.
  EXPECT_EQ(m.w->findObjectsOfType<PersistanceManager>().size(), 1u);
  EXPECT_EQ(m.label("MenuCanvas/TopBar/CoinPanel/CoinText"), "1234");
  EXPECT_EQ(m.w.obj("CactusSpawner").childCount(), 2u);
}

TEST(MenuQuitPanel, TheBackKeyOpensAndClosesItAndStayClosesIt) {
  Menu m;
  m.open();
  EXPECT_FALSE(m.shown("MenuCanvas/QuitPanel"));
  m.backKey();
  EXPECT_TRUE(m.shown("MenuCanvas/QuitPanel"));
  EXPECT_FALSE(m.shown("MenuCanvas/PlayButton"));
  EXPECT_FALSE(m.shown("MenuCanvas/TopBar"));
  EXPECT_FALSE(m.shown("SettingsCanvas/SettingsButton"));
  m.backKey();
  EXPECT_FALSE(m.shown("MenuCanvas/QuitPanel"));
  EXPECT_TRUE(m.shown("MenuCanvas/PlayButton"));
  EXPECT_TRUE(m.shown("SettingsCanvas/SettingsButton"));
  // Opens the panel a third time, because the second press closed it and the stay button can be
  // tapped only while it shows.
  m.backKey();
  m.tap("MenuCanvas/QuitPanel/StayButton");
  m.w.frames(1);
  EXPECT_FALSE(m.shown("MenuCanvas/QuitPanel"));
  EXPECT_TRUE(m.shown("MenuCanvas/TopBar"));
  EXPECT_FALSE(m.w->quitRequested());
}

TEST(MenuQuitPanel, TheQuitButtonSavesTheGameAndEndsTheApp) {
  Menu m;
  m.open(1000);
  m.data().coins = 777;  // less than a second before: the periodic save has not written it
  m.backKey();
  m.tap("MenuCanvas/QuitPanel/QuitButton");
  EXPECT_TRUE(m.w->quitRequested());
  // The file held 1000, so 777 can only come from the save made on quitting. It is read without
  // waiting, so that save has to be finished when the tap returns.
  EXPECT_EQ(BinarySerializer::Load<CarIndexData>("cardata").coins, 777);
  bool logged = false;
  for (const std::string& l : m.w->log().lines()) logged |= l == "quitting!";
  EXPECT_TRUE(logged);
}

TEST(MenuFromShop, BackKeyPressesInTheTwoSecondsShowThePanelOnlyAfterwards) {
  Menu m;
  // Set before the menu opens, since the choice between the normal start and the flight back is
  // made at the start.
  m.w.session().FromShop = true;
  m.open();
  EXPECT_EQ(m.w.get<td::Animator>("Main Camera").currentState(), "OutOfShop");
  EXPECT_TRUE(m.menu().NotPressedShop);
  td::Object& sign = m.w.obj("StoreEntrance/Sign");
  // Hidden by hand so that its return after the flight can be seen.
  sign.setActive(false);
  m.backKey();
  // With the frames already run this is about 1.86 s, just short of the two seconds; the 0.3 s
  // below goes past them. The single key press must be remembered until then.
  m.w.seconds(1.8);
  EXPECT_FALSE(m.shown("MenuCanvas/QuitPanel")) << "the panel showed during the flight back";
  EXPECT_FALSE(sign.activeSelf());
  m.w.seconds(0.3);
  EXPECT_FALSE(m.menu().NotPressedShop);
  EXPECT_TRUE(m.shown("MenuCanvas/QuitPanel"));
  EXPECT_TRUE(sign.activeSelf());
  EXPECT_EQ(m.w.get<td::Animator>("Main Camera").currentState(), "Menu");
}

TEST(MenuPlay, PlayOpensTheSavedLevelAndAfterTheLastLevelTheFirst) {
  struct Case {
    int levelIndex;  // < 0: a fresh save
    int opens;
    bool logged;
  };
  // Level indices are build indices: 3 is the first level and 28 is one past the last, so it falls
  // back to 3 and leaves a line in the log.
  for (const Case& c : {Case{-1, 3, false}, Case{4, 4, false}, Case{3, 3, false}, Case{28, 3, true}}) {
    SCOPED_TRACE("LevelIndex " + std::to_string(c.levelIndex));
    Menu m;
    if (c.levelIndex < 0)
      m.open();
    else
      m.open(1000, c.levelIndex);
    m.tap("MenuCanvas/PlayButton");
    EXPECT_FALSE(m.w->failed()) << m.w->failure();
    EXPECT_EQ(m.w->activeSceneIndex(), c.opens);
    bool logged = false;
    for (const std::string& l : m.w->log().lines())
      logged |= l.find("no level at LevelIndex") != std::string::npos;
    EXPECT_EQ(logged, c.logged);
  }
}

TEST(MenuCactuses, TwoApartOnTheGroundUnderTheSpawnerOverManySeeds) {
  std::set<float> heightsSeen;
  for (uint64_t seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Menu m(seed);
    m.open();
    const auto& spawner = m.w.get<CactusManagerMainMenu>("CactusSpawner");
    ASSERT_EQ(m.w.obj("CactusSpawner").childCount(), 2u);
    ASSERT_EQ(spawner.InstantiatedCactuses.size(), 2u);
    // One ground height for each kind of cactus. Positions are compared exactly, so the spawner
    // has to use these values unchanged.
    const float heights[] = {spawner.Cac01Y, spawner.Cac02Y, spawner.Cac03Y};
    float x[2];
    for (int i = 0; i < 2; ++i) {
      const td::Object& c = *spawner.InstantiatedCactuses[static_cast<size_t>(i)];
      EXPECT_EQ(c.parent(), &m.w.obj("CactusSpawner"));
      const td::Vec3 p = c.transform().position();
      x[i] = p.x;
      EXPECT_TRUE(p.y == heights[0] || p.y == heights[1] || p.y == heights[2]) << p.y;
      EXPECT_FLOAT_EQ(c.transform().localScale().x, 0.45f);
      EXPECT_FLOAT_EQ(c.transform().localScale().y, 0.45f);
      EXPECT_GE(p.x, -6.0f);
      EXPECT_LE(p.x, 0.0f);
      heightsSeen.insert(p.y);
    }
    // The second cactus stands on a whole number at least 1.3 from the first. With the first at
    // -3.4, for example, -3 and -4 are too close, while -2 and -5 are allowed.
    EXPECT_GE(std::fabs(x[1] - x[0]), 1.3f);
    EXPECT_EQ(x[1], std::round(x[1]));
    EXPECT_LE(x[1], -1.0f);
  }
  // Collected over all seeds: three different heights mean that each kind turned up at least once
  // and no two share a height.
  EXPECT_EQ(heightsSeen.size(), 3u) << "not every kind stood on its own ground height";
}

TEST(MenuCactuses, ATappedCactusBurstsIntoDebrisWithoutCoins) {
  Menu m;
  m.open();
  td::Object* cactus = m.w.get<CactusManagerMainMenu>("CactusSpawner").InstantiatedCactuses[0].get();
  ASSERT_TRUE(cactus);
  // Copied before the tap, because the tap destroys the cactus and `cactus` must not be used
  // afterwards. The spawner's own handle then reads as empty.
  const td::Vec3 at = cactus->transform().position();
  m.tapAt(m.worldPoint({at.x, at.y}));
  EXPECT_FALSE(m.w.get<CactusManagerMainMenu>("CactusSpawner").InstantiatedCactuses[0]);
  EXPECT_EQ(m.w.obj("CactusSpawner").childCount(), 1u);
  EXPECT_NE(m.w->find("CactusDebris"), nullptr);
  EXPECT_EQ(m.w->find("Coin"), nullptr);
  // A fresh save starts with 1000 coins, and the burst must not add to them.
  EXPECT_EQ(m.data().coins, 1000);
}

TEST(MenuTitle, TheLettersSpinUpOnlyWhileTheScreenIsHeld) {
  Menu m;
  m.open();
  m.w.seconds(2);  // settled on their pins
  const auto& letters = m.menu()._titleRB;
  ASSERT_EQ(letters.size(), 7u);
  for (const auto& rb : letters) EXPECT_LT(std::fabs(rb->angularVelocity()), 0.5f);
  m.w.press(m.worldPoint({-6, 0}));  // on the sky, on no button
  m.w.seconds(0.5);
  // Keeps the speed of the slowest letter. After the release every letter must fall below a
  // quarter of it, so if the slowest reached 4 the limit is 1.
  float spun = 1e9f;
  for (const auto& rb : letters) {
    EXPECT_GT(rb->angularVelocity(), 3.0f) << rb->object().name();
    spun = std::min(spun, rb->angularVelocity());
  }
  m.w.release();
  m.w.seconds(8);  // swinging out on their pins
  for (const auto& rb : letters) EXPECT_LT(std::fabs(rb->angularVelocity()), spun / 4) << rb->object().name();
}

class MenuStore : public ::testing::Test {
 protected:
  void SetUp() override {
    m.open();
    // Worked out once while the camera is at rest. It is a screen point, so it no longer follows
    // the entrance once the camera flies.
    entrance = m.worldPoint(m.w.obj("StoreEntrance").transform().position().xy());
  }
  bool clicked() { return m.w.get<td::Animator>("StoreEntrance").GetBool("Clicked"); }
  std::string camera() { return m.w.get<td::Animator>("Main Camera").currentState(); }
  Menu m;
  td::Vec2 entrance;
};

TEST_F(MenuStore, APressThatSlidesOffDoesNothing) {
  m.w.press(entrance);
  m.w.frames(1);
  EXPECT_TRUE(clicked());
  m.w.input().feedPointerMove(m.worldPoint({-6, 0}));
  m.w.frames(1);
  EXPECT_FALSE(clicked());
  // Sliding back before letting go must not revive the press: the camera stays in "Menu" and the
  // entrance remains unused.
  m.w.input().feedPointerMove(entrance);
  m.w.frames(1);
  m.w.release();
  m.w.frames(1);
  EXPECT_EQ(camera(), "Menu");
  EXPECT_FALSE(m.w.get<StorebuttonBehaviour>("StoreEntrance").ClickedOnce);
}

// The press only sets "Clicked"; it is the release on the entrance that starts the flight. The
// second press comes during the flight and must leave the flag unset.
TEST_F(MenuStore, TheEntranceIsUsedOnceAndTheFlightEndsInTheStore) {
  m.w.press(entrance);
  m.w.frames(1);
  m.w.release();
  m.w.frames(1);
  EXPECT_FALSE(clicked());
  EXPECT_EQ(camera(), "IntoShop");
  EXPECT_TRUE(m.menu().NotPressedShop);
  m.w.frames(5);
  m.w.press(entrance);
  m.w.frames(1);
  EXPECT_FALSE(clicked()) << "a used entrance took a second press";
  m.w.release();
  m.w.seconds(1.5);
  ASSERT_FALSE(m.w->failed()) << m.w->failure();
  EXPECT_EQ(m.w->activeSceneIndex(), 1);
  EXPECT_EQ(m.w->activeSceneName(), "Store");
}

TEST_F(MenuStore, TheStoreLoadsInTheBackgroundWhileTheMenuGoesOn) {
  auto list = m.w->buildList();
  // Gives build index 1 the scene file of level 1. The checks below look only at the index and at
  // the loading, not at what the store contains.
  list.push_back({1, "Store", "scenes/level_1.json"});
  m.w->setBuildList(list);
  m.tapAt(entrance);
  const auto& cam = m.w.get<MainCameraScript>("Main Camera");
  int frames = 0;
  // `load` stays empty until the camera asks for the scene. The limit of 200 frames ends the wait
  // if it never does, and the assertion below then reports it.
  while (!cam.load() && frames < 200) {
    m.w.frames(1);
    ++frames;
  }
  ASSERT_TRUE(cam.load()) << "the flight never asked for the store";
  EXPECT_GT(frames, 40) << "the camera did not fly first";
  // The frame that asked for it ends with the menu still there, drawn and animated.
  const auto load = cam.load();
  // The request and the switch fall in different frames: here the load is still pending and the
  // menu is intact, and the next frame finishes it.
  EXPECT_FALSE(load->isDone);
  EXPECT_EQ(m.w->activeSceneIndex(), 0);
  EXPECT_NE(m.w->find("StoreEntrance"), nullptr);
  // After this frame the menu scene is gone and `cam` with it, so the checks below use the copied
  // `load` handle.
  m.w.frames(1);
  EXPECT_TRUE(load->isDone);
  EXPECT_EQ(m.w->activeSceneIndex(), 1);
  EXPECT_FALSE(m.w->failed()) << m.w->failure();
}

}  // namespace
