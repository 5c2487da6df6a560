// The persistent object: one instance across scene loads, the save every second of game time and at
// quit, the flags that start false with every run of the app, and the two interface sounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "game/persistence/behaviours/persistance_manager.h"
#include "game/persistence/binary_serializer.h"
#include "game/register_game_types.h"
#include "game/session/game_session.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/register_audio_types.h"
#include "platform/core/world.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// `Menu` is a plain object beside the persistent one. Finding it after a second load shows that
// the scene itself was loaded, although its copy of `GameData` does not stay.
const json kMenu = json::parse(R"({"objects": [
  {"name": "GameData", "components": [
    {"type": "AudioSource"},
    {"type": "PersistanceManager", "_click": "sounds/click.wav", "_punch": "sounds/punch.wav"}]},
  {"name": "Menu"}]})");
// There is no `PersistanceManager` here, so an instance found after this load can only be the one
// that was carried over.
const json kLevel = json::parse(R"({"objects": [{"name": "Ground"}]})");

class PersistanceManagerTest : public ::testing::Test {
 protected:
  // Saves go to a temporary folder of this test, so no record from another test or from a real
  // game is read.
  void SetUp() override { BinarySerializer::persistentDataPath = root_.path().string(); }
  // The world goes first, while the path still points into the temporary folder, so whatever it
  // does on the way out cannot land elsewhere.
  void TearDown() override {
    world_.reset();
    BinarySerializer::persistentDataPath.clear();
  }

  /// A new run of the app: a fresh world that opens with the menu.
  td::World& startApp() {
    // Without this reset the new world would be built while the old one is still alive. The folder
    // is left alone, so a second call within a test finds what the first run saved.
    world_.reset();
    world_ = std::make_unique<td::World>(td::World::Options{TUGDOLL_CONTENT_DIR});
    // The scene names its components by type, so the types have to be registered before it is
    // loaded.
    td::registerAudioTypes(world_->types());
    registerGameTypes(world_->types());
    world_->loadSceneFromJson(kMenu, "Main Menu", 0);
    return *world_;
  }
  void run(double seconds) {
    // Adding 0.5 rounds to the nearest whole frame: 0.9 s gives 45 frames and 1.02 s gives 51,
    // even when the division comes out slightly low.
    for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) world_->frame(0.02);
  }
  /// The record on disk once the saves asked for so far are written.
  CarIndexData onDisk() const {
    // The wait keeps a test from reading the file before a requested save has reached it. With no
    // instance the file is read as it stands.
    if (auto* pm = PersistanceManager::Instance(*world_)) pm->WaitForSaves();
    return BinarySerializer::Load<CarIndexData>("cardata");
  }

  testsupport::TempDir root_{"persistence"};
  std::unique_ptr<td::World> world_;
};

TEST_F(PersistanceManagerTest, FirstStartUsesDefaultsAndSavesAtOnce) {
  td::World& w = startApp();
  ASSERT_NE(PersistanceManager::Instance(*world_), nullptr);
  EXPECT_EQ(PersistanceManager::Instance(*world_)->carData.coins, 1000);
  EXPECT_EQ(PersistanceManager::Instance(*world_)->carData.LevelIndex, 3);
  // Loading the scene alone must not write. The file appears only after the first frame.
  EXPECT_FALSE(fs::exists(root_ / "GameData" / "cardata"));
  w.frame(0.02);
  PersistanceManager::Instance(*world_)->WaitForSaves();
  EXPECT_TRUE(fs::exists(root_ / "GameData" / "cardata"));
}

TEST_F(PersistanceManagerTest, LoadsTheSavedRecordAtCreation) {
  CarIndexData saved;
  saved.coins = 77;
  saved.PlayerIndex = 2;
  // The record has to be on disk before the app starts, and no frame runs before the checks,
  // because it is read at creation.
  BinarySerializer::Save(saved, "cardata");
  startApp();
  EXPECT_EQ(PersistanceManager::Instance(*world_)->carData.coins, 77);
  EXPECT_EQ(PersistanceManager::Instance(*world_)->carData.PlayerIndex, 2);
}

TEST_F(PersistanceManagerTest, EnteringTheMenuAgainKeepsTheFirstInstanceAndItsState) {
  td::World& w = startApp();
  run(0.1);
  PersistanceManager* first = PersistanceManager::Instance(*world_);
  w.loadSceneFromJson(kLevel, "Level 1", 3);
  // A value that is neither the default nor on disk yet shows later which instance survived and
  // which one wrote the file.
  first->carData.coins = 1234;
  GameSession::of(w).MakeCoinsZero = true;
  run(0.1);
  w.loadSceneFromJson(kMenu, "Main Menu", 0);
  // 1.5 s is longer than the one-second save interval, so a surviving copy would have had time to
  // write its 1000 coins.
  run(1.5);

  auto all = w.findObjectsOfType<PersistanceManager>();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], first);
  EXPECT_EQ(PersistanceManager::Instance(*world_), first);
  EXPECT_EQ(first->carData.coins, 1234);
  EXPECT_TRUE(GameSession::of(w).MakeCoinsZero);
  EXPECT_TRUE(first->object().persistent());
  // The copy did not save its defaults over the file.
  EXPECT_EQ(onDisk().coins, 1234);
  EXPECT_NE(w.find("Menu"), nullptr);
}

TEST_F(PersistanceManagerTest, SavesEverySecondOfGameTimeAndNotWhilePaused) {
  td::World& w = startApp();
  w.frame(0.02);  // start: the first save
  // The change comes just after the first save. 45 frames reach 0.9 s, too early for the next one,
  // and 6 more reach 1.02 s, just past it.
  PersistanceManager::Instance(*world_)->carData.coins = 1002;
  run(0.9);
  EXPECT_EQ(onDisk().coins, 1000) << "saved before the second was up";
  run(0.12);
  EXPECT_EQ(onDisk().coins, 1002);

  PersistanceManager::Instance(*world_)->carData.coins = 1004;
  // 250 frames still run at time scale 0, but no game time passes, so 1004 must wait until the
  // scale is back at 1.
  w.setTimeScale(0);
  run(5);
  EXPECT_EQ(onDisk().coins, 1002) << "saved during the pause";
  w.setTimeScale(1);
  run(1.02);
  EXPECT_EQ(onDisk().coins, 1004);
}

TEST_F(PersistanceManagerTest, SavesAtQuitAndFlagsStartFalseInTheNextRun) {
  td::World& w = startApp();
  w.frame(0.02);
  PersistanceManager* pm = PersistanceManager::Instance(*world_);
  // Only one more frame of 0.02 s follows, far short of the next timed save, so 1500 can reach the
  // disk only through `quit`.
  pm->carData.coins = 1500;
  GameSession::of(w).MakeCoinsZero = true;
  GameSession::of(w).FromShop = true;
  w.frame(0.02);
  w.quit();
  EXPECT_EQ(onDisk().coins, 1500);

  // The coins come back from the file, while the flags belong to the session of the old world and
  // must not be carried over.
  startApp();
  pm = PersistanceManager::Instance(*world_);
  ASSERT_NE(pm, nullptr);
  EXPECT_EQ(pm->carData.coins, 1500);
  EXPECT_FALSE(GameSession::of(*world_).MakeCoinsZero);
  EXPECT_FALSE(GameSession::of(*world_).FromShop);
}

TEST_F(PersistanceManagerTest, ClickAndPunchPlayThroughTheObjectsSource) {
  td::World& w = startApp();
  w.frame(0.02);
  PersistanceManager* pm = PersistanceManager::Instance(*world_);
  // The recorder stands in for a sound device and keeps a list of what was played, so the test can
  // count plays per clip.
  auto* recorder = w.service<td::AudioService>().recorder();
  ASSERT_NE(recorder, nullptr);
  pm->NormalClick();
  pm->BuyButtons();
  pm->NormalClick();
  EXPECT_EQ(recorder->playCount("sounds/click.wav"), 2u);
  EXPECT_EQ(recorder->playCount("sounds/punch.wav"), 1u);
  for (auto& r : recorder->records()) EXPECT_EQ(r.source, "GameData");
}

TEST_F(PersistanceManagerTest, LoadProblemsGoToTheWorldsLog) {
  fs::create_directories(root_ / "GameData");
  {
    // The file exists but holds no valid record. The game must then start with the default 1000
    // coins and report the problem instead of stopping.
    std::FILE* f = std::fopen((root_ / "GameData" / "cardata").c_str(), "wb");
    std::fputs("not a save file", f);
    std::fclose(f);
  }
  td::World& w = startApp();
  EXPECT_EQ(PersistanceManager::Instance(*world_)->carData.coins, 1000);
  bool logged = false;
  for (auto& line : w.log().lines()) logged |= line.find("Cannot load") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
