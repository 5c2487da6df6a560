// When the persistent object's saves reach the disk: written beside the game, so that a slow disk
// holds up no frame and saves that pile up behind it count only as the newest; at once after a
// finished level or a purchase; and before going to the background or quitting returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "game/persistence/behaviours/persistance_manager.h"
#include "game/persistence/binary_serializer.h"
#include "game/persistence/save_writer.h"
#include "game/register_all_types.h"
#include "game/session/game_session.h"
#include "platform/core/world.h"
#include "tests/support/recording_file_system.h"

using nlohmann::json;

namespace {

const json kMenu = json::parse(R"({"objects": [
  {"name": "GameData", "components": [{"type": "AudioSource"}, {"type": "PersistanceManager"}]}]})");

// A disk whose flushes can be held until the test lets them go.
class HeldDisk {
 public:
  HeldDisk() {
    disk.seedFolder("/data");
    disk.inject([this](const std::string& op, const std::filesystem::path&) {
      if (op == "flush") {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
        --waiting_;
      }
      return std::error_code{};
    });
  }
  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }
  /// Returns once a write is stuck in a held flush.
  void awaitStuckWrite() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_ > 0; });
  }

  testsupport::RecordingFileSystem disk;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  int waiting_ = 0;
};

class PersistentSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    BinarySerializer::persistentDataPath = "/data";
    BinarySerializer::fileSystem = &held_.disk;
    world_ = std::make_unique<td::World>(td::World::Options{TUGDOLL_CONTENT_DIR});
    registerAllTypes(world_->types());
    world_->loadSceneFromJson(kMenu, "Main Menu", 0);
    world_->frame(0.02);  // the first save
    pm().WaitForSaves();
  }
  void TearDown() override {
    held_.release();
    world_.reset();
    BinarySerializer::fileSystem = nullptr;
    BinarySerializer::persistentDataPath.clear();
  }

  PersistanceManager& pm() { return *PersistanceManager::Instance(*world_); }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) world_->frame(0.02);
  }
  /// The coins in the file as it is now, without waiting for anything.
  int coinsOnDisk() {
    auto bytes = held_.disk.contents("/data/GameData/cardata");
    if (!bytes) return -1;
    return decodeRecord<CarIndexData>(std::as_bytes(std::span(bytes->data(), bytes->size()))).coins;
  }

  HeldDisk held_;
  std::unique_ptr<td::World> world_;
};

TEST_F(PersistentSaves, ASlowDiskHoldsUpNoFrameAndOnlyTheNewestWaitingSaveIsWritten) {
  held_.hold();
  pm().carData.coins = 1001;
  run(1.02);  // a periodic save, now stuck in its flush
  held_.awaitStuckWrite();
  for (int coins = 1002; coins <= 1006; ++coins) {
    pm().carData.coins = coins;
    run(1.0);  // each second another save, while the first still waits for the disk
  }
  EXPECT_EQ(coinsOnDisk(), 1000);
  held_.release();
  pm().WaitForSaves();
  EXPECT_EQ(coinsOnDisk(), 1006);
  // The first save made the file; then the stuck one and the newest replaced it, and nothing else.
  const auto& ops = held_.disk.operations();
  EXPECT_EQ(
      std::count_if(ops.begin(), ops.end(), [](const std::string& op) { return op.starts_with("exchange"); }),
      2);
}

TEST_F(PersistentSaves, AFinishedLevelAndAPurchaseAreSavedAtOnce) {
  pm().carData.LevelIndex = 4;
  GameSession::of(*world_).levelFinished.emit();
  pm().WaitForSaves();  // no frame has run: the save came from the finish
  EXPECT_EQ(BinarySerializer::Load<CarIndexData>("cardata").LevelIndex, 4);

  pm().carData.coins = 200;
  ASSERT_TRUE(pm().callOperation("SaveNow", {}));  // as a store button calls it
  pm().WaitForSaves();
  EXPECT_EQ(coinsOnDisk(), 200);
}

TEST_F(PersistentSaves, GoingToTheBackgroundAndQuittingReturnOnlyWithTheSaveOnTheDisk) {
  pm().carData.coins = 1500;
  world_->enterBackground();
  EXPECT_EQ(coinsOnDisk(), 1500);
  // A power cut now keeps it.
  for (auto& cut : held_.disk.crashStates()) {
    auto bytes = cut.contents("/data/GameData/cardata");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(decodeRecord<CarIndexData>(std::as_bytes(std::span(bytes->data(), bytes->size()))).coins, 1500);
  }
  world_->enterForeground();

  pm().carData.coins = 1600;
  world_->quit();
  EXPECT_EQ(coinsOnDisk(), 1600);
}

TEST_F(PersistentSaves, AnotherRecordGoesThroughTheSameWriterAndIsOnTheDiskBeforeTheBackground) {
  StoreManagerData store;
  store.BubbleUpgradePrice = 1400;
  held_.hold();
  pm().SaveOther(BinarySerializer::Prepare(store, "storedata"));  // returns with the disk held
  held_.awaitStuckWrite();
  EXPECT_FALSE(held_.disk.contents("/data/GameData/storedata"));
  held_.release();
  world_->enterBackground();
  auto bytes = held_.disk.contents("/data/GameData/storedata");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(decodeRecord<StoreManagerData>(std::as_bytes(std::span(bytes->data(), bytes->size())))
                .BubbleUpgradePrice,
            1400);
  pm().SaveOther(std::nullopt);  // nothing to save: nothing happens
}

TEST_F(PersistentSaves, AFailingDiskIsToldOnceInTheGamesLog) {
  held_.disk.inject([](const std::string& op, const std::filesystem::path&) {
    return op == "write" ? std::make_error_code(std::errc::no_space_on_device) : std::error_code{};
  });
  run(5.1);
  pm().WaitForSaves();
  std::size_t told = 0;
  for (const std::string& line : world_->log().lines())
    if (line.find("No space left on device") != std::string::npos) ++told;
  EXPECT_EQ(told, 1u);
  EXPECT_EQ(coinsOnDisk(), 1000);
}

}  // namespace
