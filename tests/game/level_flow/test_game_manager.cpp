// The level controller: where characters appear, what a spawn resets, the death panel and its delay,
// pause and the back key, the labels, and the flags carried from one level to the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/level_flow/game_manager.h"
#include "game/level_flow/level_text_scrpt.h"
#include "platform/ui/text.h"
#include "tests/support/ragdoll_level.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using ragdoll::Level;

namespace {

// Runs the level controller in a small ragdoll level, drives it through its button methods, the
// session's KillPlayer flag and the back key, and reads back panels, labels, saved data and
// recorded sounds. The panel and overlay tests pause in the middle of the wait to show that the
// delays count game time. Tests that move between scenes use GameManagerScenes, which writes its
// scenes to files. A scene load is carried out in a later frame, so expectIn runs frames before it
// looks at the new scene.
constexpr float kEps = 1e-4f;

std::string label(Level& L, const std::string& path) {
  return L.w.get<td::Text>(path).text();
}

void expectAllPartsOnSpawnLayer(td::Object& character) {
  // Without the count a character with no children would pass the loop unchecked. A failed ASSERT
  // leaves this helper, not the test that called it.
  ASSERT_EQ(character.childCount(), 6u);
  for (size_t i = 0; i < character.childCount(); ++i)
    EXPECT_EQ(character.child(i)->layer(), gametest::kBubbleLayer) << character.child(i)->name();
}

TEST(GameManagerSpawn, FirstCharacterAtTheStartWithoutSoundOrBubble) {
  Level L;
  td::Object& c = L.character();
  EXPECT_NEAR(c.transform().position().x, -35, kEps);
  EXPECT_NEAR(c.transform().position().y, 6.31, kEps);
  EXPECT_EQ(c.transform().rotation(), td::Quat{});
  expectAllPartsOnSpawnLayer(c);
  EXPECT_EQ(L.sounds().playCount("sounds/punch.wav"), 0u);
  EXPECT_FALSE(L.cursor().BubbleButtonPressed);
  EXPECT_EQ(L.cursor().Player.get(), &L.part("Torso"));
  EXPECT_TRUE(L.gm().ContinuedOnce);

  // A bubble that was asked for shows after one frame, as the revive test checks, so a few frames
  // run before its absence means anything.
  L.w.frames(3);
  EXPECT_FALSE(L.part("Torso").child(0)->activeSelf()) << "a bubble came up on the first spawn";
  EXPECT_EQ(L.data().HowManyBubblesLeft, 10);
}

// One death for the revive test: the name that ends up in the test's name, the place the torso is
// carried to, and the bubbles in stock. HighUp has 0 bubbles, so the free one must come even with
// none left.
struct DeathSpot {
  const char* where;
  td::Vec2 torso;
  int bubblesLeft;
};

class GameManagerRevive : public ::testing::TestWithParam<DeathSpot> {};

TEST_P(GameManagerRevive, NewCharacterAtTheXOfDeathAndTheSpawnHeight) {
  const DeathSpot spot = GetParam();
  Level L;
  L.settle();
  L.data().HowManyBubblesLeft = spot.bubblesLeft;
  // Carry the character to where it dies.
  td::Object& old = L.character();
  // The root moves by the torso's distance to the spot, as the two need not be in the same place.
  // With the torso at (-30, 5) and the spot at (12, -20), the root moves by (42, -25).
  old.transform().setPosition(old.transform().position() + td::Vec3(spot.torso - L.torso()));
  L.w.session().KillPlayer = true;
  L.w.frames(1);
  // The body can still move during the frame of the death, so the exact x is read after it and
  // need only be within 0.1 of the spot.
  const float deathX = L.torso().x;
  EXPECT_NEAR(L.cursor().posXafterDead, deathX, kEps);
  EXPECT_NEAR(deathX, spot.torso.x, 0.1);

  // Moved off its full value, so that the refill by the revive can be seen.
  L.bar().setValue(0.5f);
  L.w.frames(5);
  // The handle turns false once its object is gone, so the dead character can be asked about
  // without using the old reference.
  td::Handle<td::Object> oldHandle(&old);
  // Cleared so that the one punch counted below must come from the revive.
  L.sounds().clearRecords();
  L.gm().ContinueButton();

  // No frame has run since the button: the swap of characters is complete when ContinueButton
  // returns.
  EXPECT_FALSE(oldHandle) << "the dead character is still there";
  td::Object& c = L.character();
  EXPECT_NEAR(c.transform().position().x, deathX, kEps);
  EXPECT_NEAR(c.transform().position().y, 6.31, kEps);
  expectAllPartsOnSpawnLayer(c);
  EXPECT_FALSE(L.w.session().KillPlayer);
  EXPECT_TRUE(L.gm().InvokedOnce);
  EXPECT_FLOAT_EQ(L.bar().value(), L.bar().maxValue());
  EXPECT_TRUE(L.shown("Canvas/HUD"));
  EXPECT_FALSE(L.shown("Canvas/PlayerDeadPanel"));
  EXPECT_EQ(L.playsOf("sounds/punch.wav", "GameData"), 1u);
  EXPECT_TRUE(L.cursor().BubbleButtonPressed);
  EXPECT_EQ(L.cursor().Player.get(), &L.part("Torso"));

  L.w.frames(1);
  EXPECT_TRUE(L.part("Torso").child(0)->activeSelf()) << "no free bubble on the revive";
  EXPECT_EQ(L.data().HowManyBubblesLeft, spot.bubblesLeft) << "the free bubble was paid for";
}

INSTANTIATE_TEST_SUITE_P(Spots, GameManagerRevive,
                         ::testing::Values(DeathSpot{"InAPit", {12, -20}, 3},
                                           DeathSpot{"HighUp", {30, 40}, 0},
                                           DeathSpot{"BehindTheStart", {-50, 2}, 1}),
                         [](const auto& p) { return std::string(p.param.where); });

TEST(GameManagerSpawn, UnknownCharacterIndexSpawnsTheFirstAndSaysSo) {
  Level L({}, false);
  CarIndexData saved;
  saved.PlayerIndex = 7;
  // Written before the load, which the false above puts off, so the level starts with this saved
  // index.
  BinarySerializer::Save(saved, "cardata");
  L.load();
  ASSERT_FALSE(L.w->failed()) << L.w->failure();
  EXPECT_EQ(L.character().name(), "TestCharacter");
  EXPECT_EQ(L.w->log().count("GameManager: no character template at PlayerIndex 7, spawning character 0"),
            1u);
  L.w.frames(2);
}

TEST(GameManagerSpawn, ALevelWithoutThePersistentObjectIsAContentError) {
  Level L({}, false);
  json scene = ragdoll::level();
  scene["objects"].erase(0);  // the persistent object
  L.load(scene);
  ASSERT_TRUE(L.w->failed());
  EXPECT_NE(L.w->failure().find("no PersistanceManager"), std::string::npos) << L.w->failure();
}

TEST(GameManagerDeath, PanelFourSecondsOfGameTimeAfterTheDeathAndStillWhilePaused) {
  Level L;
  L.settle();
  L.w.session().KillPlayer = true;
  L.w.frames(1);
  EXPECT_FALSE(L.shown("Canvas/HUD")) << "in-play controls stay up after the death";
  L.w.seconds(2);
  L.gm().Pause();
  L.w.seconds(10);
  EXPECT_FALSE(L.shown("Canvas/PlayerDeadPanel"));
  L.gm().Resume();
  // The death's frame, 2 s before the pause and 1.9 s after it make just over 3.9 s of game time.
  // The 0.14 s below carry it past 4, and the ten paused seconds add nothing.
  L.w.seconds(1.9);
  EXPECT_FALSE(L.shown("Canvas/PlayerDeadPanel")) << "shown before 4 s of game time";
  L.w.seconds(0.14);
  EXPECT_TRUE(L.shown("Canvas/PlayerDeadPanel"));
}

TEST(GameManagerDeath, HandledOncePerCharacterAndAgainAfterARevive) {
  Level L;
  L.settle();
  L.w.session().KillPlayer = true;
  L.w.seconds(4.1);
  ASSERT_TRUE(L.shown("Canvas/PlayerDeadPanel"));
  // Panel and controls are put back by hand while KillPlayer stays set. The controls must go again
  // in the next frame, but the panel must stay away for six seconds, longer than its wait of four.
  L.w.obj("Canvas/PlayerDeadPanel").setActive(false);
  L.any("Canvas/HUD").setActive(true);
  L.w.frames(1);
  EXPECT_FALSE(L.shown("Canvas/HUD")) << "the controls are hidden in every frame of the death";
  L.w.seconds(6);
  EXPECT_FALSE(L.shown("Canvas/PlayerDeadPanel")) << "the same death showed the panel twice";

  L.gm().ContinueButton();
  EXPECT_TRUE(L.shown("Canvas/HUD"));
  L.settle();
  EXPECT_FALSE(L.shown("Canvas/PlayerDeadPanel"));
  // The revive has cleared the flag, so this counts as a new death with a full wait: nothing after
  // 3.9 s, the panel after 4.1 s.
  L.w.session().KillPlayer = true;
  L.w.seconds(3.9);
  EXPECT_FALSE(L.shown("Canvas/PlayerDeadPanel"));
  L.w.seconds(0.2);
  EXPECT_TRUE(L.shown("Canvas/PlayerDeadPanel")) << "the second death showed no panel";
}

TEST(GameManagerPause, BackKeyPausesAndResumesWhileAliveAndNotWhileDead) {
  Level L;
  L.w.frames(1);
  auto back = [&] {
    // The key is handled in the frame that follows. That frame must also do its work at time scale
    // 0, or the second press could not resume.
    L.w.input().feedKey(td::Input::kBack);
    L.w.frames(1);
  };
  back();
  EXPECT_TRUE(L.w.session().GameIsPaused);
  EXPECT_EQ(L.w->time().timeScale, 0);
  EXPECT_TRUE(L.shown("Canvas/PausePanel"));
  EXPECT_EQ(L.playsOf("sounds/click.wav", "GameData"), 1u);
  back();
  EXPECT_FALSE(L.w.session().GameIsPaused);
  EXPECT_EQ(L.w->time().timeScale, 1);
  EXPECT_FALSE(L.shown("Canvas/PausePanel"));

  // No frame runs between the death and the key, so the press must already be refused in the first
  // frame of the death.
  L.w.session().KillPlayer = true;
  back();
  EXPECT_FALSE(L.w.session().GameIsPaused) << "the back key paused a dead character's level";
  L.gm().Pause();  // the pause button still works
  EXPECT_TRUE(L.w.session().GameIsPaused);
  back();
  EXPECT_TRUE(L.w.session().GameIsPaused) << "the back key resumed while dead";
}

TEST(GameManagerStart, OverlayForThreeAndAHalfSecondsOfGameTime) {
  Level L;
  L.w.frames(1);
  EXPECT_TRUE(L.shown("UseTheseCanvas/Overlay"));
  L.w.seconds(2);
  L.gm().Pause();
  // These five seconds alone are longer than the whole wait, so a timer on real time would have
  // hidden the overlay by now.
  L.w.seconds(5);
  EXPECT_TRUE(L.shown("UseTheseCanvas/Overlay")) << "the overlay wait ran during the pause";
  L.gm().Resume();
  L.w.seconds(1.3);
  EXPECT_TRUE(L.shown("UseTheseCanvas/Overlay"));
  L.w.seconds(0.14);
  EXPECT_FALSE(L.shown("UseTheseCanvas/Overlay"));
}

TEST(GameManagerLabels, CoinsAndSceneNameFollowEveryFrame) {
  Level L;
  L.w.frames(1);
  EXPECT_EQ(label(L, "Canvas/HUD/Coins"), "1000");
  EXPECT_EQ(label(L, "Canvas/FinishCoins"), "1000");
  EXPECT_EQ(label(L, "Canvas/HUD/LevelName"), "Level 1");
  L.data().coins += 2;
  L.w.frames(1);
  EXPECT_EQ(label(L, "Canvas/HUD/Coins"), "1002");
  EXPECT_EQ(label(L, "Canvas/FinishCoins"), "1002");
  // A label written by something else is put back although the count stayed.
  L.w.get<td::Text>("Canvas/HUD/Coins").setText("7");
  L.w.get<td::Text>("Canvas/HUD/LevelName").setText("");
  L.w.frames(1);
  EXPECT_EQ(label(L, "Canvas/HUD/Coins"), "1002");
  EXPECT_EQ(label(L, "Canvas/HUD/LevelName"), "Level 1");
}

TEST(LevelTextScrpt, ShowsTheSceneNameOrItsOwnText) {
  for (bool own : {false, true}) {
    Level L({}, false);
    json scene = ragdoll::level();
    scene["objects"].push_back(json{
        {"name", "Title"},
        {"components", {{{"type", "LevelTextScrpt"}, {"ChangeDefaultText", own}, {"NewText", "Desert"}}}},
        {"children", {{{"name", "Label"}, {"components", {{{"type", "Text"}, {"text", "placeholder"}}}}}}}});
    L.load(scene);
    L.w.frames(1);
    // The component sits on Title and writes to the text of its child, so the placeholder remains
    // in neither case.
    EXPECT_EQ(label(L, "Title/Label"), own ? "Desert" : "Level 1");
  }
}

// Levels that move between scenes need their scenes in the build list, so they are written to files.
class GameManagerScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The menu holds just entry 0 of the ragdoll level, the persistent object, without which a
    // level fails to start.
    json menu = {{"objects", {ragdoll::level()["objects"][0]}}};
    L.w->setBuildList({{0, "Main Menu", file("menu", menu)},
                       {3, "Level 1", file("level_1", ragdoll::level())},
                       {4, "Level 2", file("level_2", ragdoll::level())}});
    L.w->loadSceneFromJson(menu, "Main Menu", 0);
    L.w->loadScene(3);
    L.w.frames(1);
  }
  std::string file(const std::string& name, const json& scene) {
    const fs::path p = dir_ / (name + ".json");
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // anything loads it.
    std::ofstream(p) << scene.dump();
    // The build list takes paths from the content folder, so the temporary file's path is
    // rewritten relative to it.
    return fs::relative(p, L.w->contentDir()).string();
  }
  void expectIn(const char* scene) {
    L.w.frames(2);  // the load, then the new scene's starts
    ASSERT_FALSE(L.w->failed()) << L.w->failure();
    EXPECT_EQ(L.w->activeSceneName(), scene);
  }
  PersistanceManager& pm() { return *PersistanceManager::Instance(*L.w); }
  GameSession& session() { return L.w.session(); }

  // Declared before L and therefore destroyed after it, so the scene files outlive the level that
  // loads them.
  testsupport::TempDir dir_{"scenes"};
  Level L{{}, false};
};

TEST_F(GameManagerScenes, RestartedLevelsReleaseNoCoinsUntilTheNextLevel) {
  expectIn("Level 1");
  EXPECT_FALSE(session().MakeCoinsZero);
  L.gm().RestartButton();
  expectIn("Level 1");
  EXPECT_TRUE(session().MakeCoinsZero);
  L.gm().RestartButton();
  expectIn("Level 1");
  // With false this reloads the level, with true it opens the menu. Neither clears the flag, and
  // neither does coming back from the menu. In this walk NextLevel is what clears it.
  L.gm().MainMenu(false);
  expectIn("Level 1");
  EXPECT_TRUE(session().MakeCoinsZero);
  L.gm().MainMenu(true);
  expectIn("Main Menu");
  EXPECT_TRUE(session().MakeCoinsZero);
  // The saved index is still 3 from the start of Level 1, so this opens the same level again.
  L.w->loadScene(pm().carData.LevelIndex);
  expectIn("Level 1");
  EXPECT_TRUE(session().MakeCoinsZero);
  L.gm().NextLevel();
  expectIn("Level 2");
  EXPECT_FALSE(session().MakeCoinsZero);
  EXPECT_EQ(L.playsOf("sounds/punch.wav", "GameData"), 1u);
}

TEST_F(GameManagerScenes, LevelStartRecordsItsIndexAndClearsTheStoreFlag) {
  session().FromShop = true;
  L.gm().NextLevel();
  expectIn("Level 2");
  EXPECT_EQ(pm().carData.LevelIndex, 4);
  EXPECT_FALSE(session().FromShop);
}

TEST_F(GameManagerScenes, EveryWayOutOfAPausedLevelOpensARunningScene) {
  const struct {
    const char* exit;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*leave)(GameManager&);
    const char* scene;
  } cases[] = {
      {"restart", [](GameManager& gm) { gm.RestartButton(); }, "Level 1"},
      {"reload", [](GameManager& gm) { gm.MainMenu(false); }, "Level 1"},
      {"main menu", [](GameManager& gm) { gm.MainMenu(true); }, "Main Menu"},
      {"next level", [](GameManager& gm) { gm.NextLevel(); }, "Level 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit);
    // The pass before may have ended in another scene, so each one starts again from Level 1.
    L.w->loadScene(3);
    expectIn("Level 1");
    L.gm().Pause();
    // Left without Resume, so the exit itself has to clear the pause flag and set the time scale
    // back to 1.
    c.leave(L.gm());
    expectIn(c.scene);
    EXPECT_FALSE(session().GameIsPaused);
    EXPECT_EQ(L.w->time().timeScale, 1);
    // The menu has neither a character to fall nor a GameManager to pause, so the checks below go
    // on in a level entered from it.
    if (std::string(c.scene) == "Main Menu") L.w->loadScene(3), expectIn("Level 1");
    // Game time runs: the new character falls, and the first back key pauses.
    const float y = L.torso().y;
    L.w.frames(10);
    EXPECT_LT(L.torso().y, y - 0.05f) << "the new level stands still";
    L.w.input().feedKey(td::Input::kBack);
    L.w.frames(1);
    EXPECT_TRUE(session().GameIsPaused);
    L.gm().Resume();
  }
  // The store too: the scene load is asked for at time scale 1, whatever happens to the load.
  L.gm().Pause();
  L.gm().StoreButton();
  EXPECT_FALSE(session().GameIsPaused);
  EXPECT_EQ(L.w->time().timeScale, 1);
}

TEST_F(GameManagerScenes, StoreIsBuildIndexOneAndItsAbsenceIsTheLoadersError) {
  // The fixture's build list holds the indices 0, 3 and 4, so the request for index 1 fails at
  // once, before any frame runs.
  L.gm().StoreButton();
  ASSERT_TRUE(L.w->failed());
  EXPECT_EQ(L.w->failure(), "content/build.json: build index 1 holds no scene");
}

}  // namespace
