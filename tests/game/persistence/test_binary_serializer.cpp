// The save-file store: first start, round trips, the files it leaves, and what it does with a file it
// cannot read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fixture_files.h"
#include "game/persistence/binary_serializer.h"
#include "game/persistence/owned_items.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Drives the save-file store through its static functions on a real temporary folder, then checks
// three things: the values read back, the files left on disk and the lines collected in log_. The
// data path and the log sink are static and outlive a test, so the fixture sets both before each
// one and resets them afterwards. Files get there through Save, through raw writes or as copies of
// the reference files. An empty log_ at the end of a test is a check too: the store met nothing it
// had to report.
class BinarySerializerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BinarySerializer::persistentDataPath = root_.path().string();
    BinarySerializer::SetLogSink([this](std::string_view line) { log_.emplace_back(line); });
  }
  void TearDown() override {
    // The sink holds this fixture's address, so it has to go before log_ is destroyed.
    BinarySerializer::SetLogSink({});
    BinarySerializer::persistentDataPath.clear();
  }

  fs::path dir() const { return root_ / "GameData"; }
  void writeRaw(const std::string& name, const std::string& bytes) { root_.write("GameData/" + name, bytes); }
  std::string readRaw(const std::string& name) const { return root_.read("GameData/" + name); }

  testsupport::TempDir root_{"serializer"};
  std::vector<std::string> log_;
};

// The float is compared by its bits, since == would call a NaN different from itself and -0.0 the
// same as 0.0. A field added to CarIndexData needs a line here, or its loss goes unnoticed.
bool sameBits(const CarIndexData& a, const CarIndexData& b) {
  return a.CarIndex == b.CarIndex && a.coins == b.coins && a.BubbleUpgradeValue == b.BubbleUpgradeValue &&
         a.CursorUpgradeValue == b.CursorUpgradeValue && a.PlayerIndex == b.PlayerIndex &&
         a.HowManyCarsLeft == b.HowManyCarsLeft && a.HowManyBubblesLeft == b.HowManyBubblesLeft &&
         a.CursorSliderUpgradeValue == b.CursorSliderUpgradeValue &&
         std::bit_cast<std::uint32_t>(a.BubbleSliderUpgradeValue) ==
             std::bit_cast<std::uint32_t>(b.BubbleSliderUpgradeValue) &&
         a.LevelIndex == b.LevelIndex;
}

TEST_F(BinarySerializerTest, AFirstStartReadsTheDefaultsAndTheFirstSaveCreatesTheFolder) {
  EXPECT_FALSE(BinarySerializer::HasSaved("cardata"));
  CarIndexData car = BinarySerializer::Load<CarIndexData>("cardata");
  EXPECT_EQ(car.coins, 1000);
  EXPECT_EQ(car.HowManyCarsLeft, 10);
  EXPECT_EQ(car.HowManyBubblesLeft, 10);
  EXPECT_EQ(car.CursorSliderUpgradeValue, 8);
  EXPECT_EQ(car.BubbleSliderUpgradeValue, 5.0f);
  EXPECT_EQ(car.LevelIndex, 3);
  EXPECT_FALSE(fs::exists(dir())) << "loading must not create anything";

  BinarySerializer::Save(car, "cardata");
  EXPECT_TRUE(fs::is_directory(dir()));
  EXPECT_TRUE(BinarySerializer::HasSaved("cardata"));
  EXPECT_FALSE(BinarySerializer::HasSaved("storedata"));
  // Swaps a library name of 66 bytes for the store's own in a file of 337. The sum holds while the
  // name stays below 128 bytes, where its length prefix takes one byte.
  EXPECT_EQ(fs::file_size(dir() / "cardata"), 337u - 66u + nrbf::kLibraryName.size());
  // A missing file is an ordinary first start, not damage, so nothing is logged for it.
  EXPECT_TRUE(log_.empty());
}

TEST_F(BinarySerializerTest, PathsAreTheDataDirectoryPlusGameData) {
  EXPECT_EQ(BinarySerializer::GetDirectoryPath(), root_.path().string() + "/GameData");
  EXPECT_EQ(BinarySerializer::GetFilePath("playercanvasdata"),
            root_.path().string() + "/GameData/playercanvasdata");
}

TEST_F(BinarySerializerTest, EveryRecordRoundTripsBitForBit) {
  // Floats that a conversion or a plain comparison could blur: a NaN with extra bits set, negative
  // zero, infinity and the smallest denormal.
  const float nanWithPayload = std::bit_cast<float>(0x7fc00123u);
  const float values[] = {nanWithPayload, -0.0f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::denorm_min(), 7.25f};
  for (float f : values) {
    CarIndexData car;
    car.CarIndex = std::numeric_limits<std::int32_t>::min();
    car.coins = std::numeric_limits<std::int32_t>::max();
    car.BubbleUpgradeValue = -1;
    car.HowManyBubblesLeft = 0;
    car.BubbleSliderUpgradeValue = f;
    // 65536 is 0x10000, so a value cut to 16 bits would come back as 0.
    car.LevelIndex = 65536;
    BinarySerializer::Save(car, "cardata");
    EXPECT_TRUE(sameBits(BinarySerializer::Load<CarIndexData>("cardata"), car))
        << std::bit_cast<std::uint32_t>(f);
  }

  // The two flags differ, so reading them in swapped order would show.
  StoreManagerData store{1, -2, 3, std::numeric_limits<std::int32_t>::min(), true, false};
  BinarySerializer::Save(store, "storedata");
  StoreManagerData s = BinarySerializer::Load<StoreManagerData>("storedata");
  EXPECT_EQ(s.BubbleUpgradePrice, 1);
  EXPECT_EQ(s.CursorUpgradePrice, -2);
  EXPECT_EQ(s.CursorSliderValue, std::numeric_limits<std::int32_t>::min());
  EXPECT_TRUE(s.CursorUpdraded);
  EXPECT_FALSE(s.BubbleUpdraded);

  PlayerData player;
  player.Selected = 7;
  // Sets flags 0, 3, 6 and so on; a shift by one place would not compare equal.
  for (std::size_t i = 0; i < player.Select.size(); ++i) player.Select[i] = i % 3 == 0;
  BinarySerializer::Save(player, "playerdata");
  EXPECT_EQ(BinarySerializer::Load<PlayerData>("playerdata").Select, player.Select);
  EXPECT_EQ(BinarySerializer::Load<PlayerData>("playerdata").Selected, 7);

  PlayerCanvasData canvas;
  canvas.Selected = 10;
  canvas.Select.assign(canvas.Select.size(), true);
  canvas.Select[4] = false;
  BinarySerializer::Save(canvas, "playercanvasdata");
  EXPECT_EQ(BinarySerializer::Load<PlayerCanvasData>("playercanvasdata").Select, canvas.Select);
  EXPECT_TRUE(log_.empty());
}

TEST_F(BinarySerializerTest, ReadsTheFilesOfAnIndependentWriter) {
  // copy_file does not create folders, and the store makes this one only when it saves.
  fs::create_directories(dir());
  fs::copy_file(fixtureDir() / "cardata-custom", dir() / "cardata");
  fs::copy_file(fixtureDir() / "playercanvasdata-custom", dir() / "playercanvasdata");
  EXPECT_EQ(BinarySerializer::Load<CarIndexData>("cardata").coins, 123456);
  EXPECT_EQ(BinarySerializer::Load<PlayerCanvasData>("playercanvasdata").Selected, 10);
  EXPECT_TRUE(log_.empty());
}

TEST_F(BinarySerializerTest, PeerFilesOfAnyLengthKeepTheirLengthAndAMissingFlagIsNotOwned) {
  fs::create_directories(dir());
  fs::copy_file(fixtureDir() / "playerdata-3", dir() / "playerdata");
  PlayerData player = BinarySerializer::Load<PlayerData>("playerdata");
  EXPECT_EQ(player.Select, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(isOwned(player.Select, 2));
  EXPECT_FALSE(isOwned(player.Select, 7)) << "past the file's flags";
  EXPECT_FALSE(isOwned(player.Select, -1));
  // Written back with its three entries: the peer's file but for the library name.
  BinarySerializer::Save(player, "playerdata");
  std::vector<std::byte> peer = fixture("playerdata-3");
  std::vector<std::byte> expected;
  // The expected bytes come from the codec alone, without the store, so Save may neither pad the
  // three flags to the default count nor change anything else on the way to disk.
  nrbf::write(nrbf::read(peer, allRecordLayouts()), expected);
  EXPECT_EQ(readBytes(dir() / "playerdata"), expected);

  // Buying an item past the flags makes room for it; the others stay as they were.
  markOwned(player.Select, 9);
  // Index 9 needs 9 + 1 = 10 entries; the new ones between, 3 to 8, have to start as not owned.
  EXPECT_EQ(player.Select.size(), 10u);
  EXPECT_TRUE(isOwned(player.Select, 9));
  EXPECT_FALSE(isOwned(player.Select, 8));
  BinarySerializer::Save(player, "playerdata");
  EXPECT_EQ(BinarySerializer::Load<PlayerData>("playerdata").Select, player.Select);

  // The saves above left a file of this name, and without overwrite_existing the copy would throw.
  // A null array then reads as no flags at all, so not even item 0 is owned.
  fs::copy_file(fixtureDir() / "playerdata-null", dir() / "playerdata", fs::copy_options::overwrite_existing);
  player = BinarySerializer::Load<PlayerData>("playerdata");
  EXPECT_EQ(player.Selected, 1);
  EXPECT_TRUE(player.Select.empty());
  EXPECT_FALSE(isOwned(player.Select, 0));
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty log.
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(BinarySerializerTest, ATornWriteLeavesTheOldFileReadable) {
  CarIndexData old;
  old.coins = 42;
  BinarySerializer::Save(old, "cardata");
  // What a crash between writing the temporary file and renaming it leaves behind.
  writeRaw("cardata.tmp", std::string("\0\x01\x00", 3));
  // Load goes by the file's own name; the torn spare beside it is neither used nor reported.
  EXPECT_EQ(BinarySerializer::Load<CarIndexData>("cardata").coins, 42);
  EXPECT_TRUE(log_.empty());

  CarIndexData next;
  next.coins = 43;
  // Starts with the torn spare still in place, which must not stop the save.
  BinarySerializer::Save(next, "cardata");
  EXPECT_EQ(BinarySerializer::Load<CarIndexData>("cardata").coins, 43);
  // The spare beside now holds the previous save, whole.
  std::vector<std::byte> spare = readBytes(dir() / "cardata.tmp");
  EXPECT_EQ(decodeRecord<CarIndexData>(spare).coins, 42);
}

TEST_F(BinarySerializerTest, AProcessKilledWhileSavingNeverLeavesATornFile) {
  CarIndexData a, b;
  a.coins = 1;
  b.coins = 2;
  b.BubbleSliderUpgradeValue = 9.5f;
  // Saved before the first fork, so there is a whole file to read even if the child dies before it
  // finishes a save.
  BinarySerializer::Save(a, "cardata");
  // A fixed seed gives the same series of delays on each run.
  std::mt19937 rng(7);
  for (int round = 0; round < 25; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot go on to run the rest of the tests; only
      // the signal ends it. It starts with b and alternates, and as the records differ in two
      // fields, a mix of both would match neither.
      for (std::uint64_t i = 0;; ++i) BinarySerializer::Save(i % 2 ? a : b, "cardata");
    }
    // Waits 200 to 3199 microseconds, so that the kill lands at varying points of a save.
    std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    // kill returns before the child is gone. Waiting makes sure that it no longer writes while the
    // file is read, and leaves no zombie process.
    waitpid(child, &status, 0);
    CarIndexData got = BinarySerializer::Load<CarIndexData>("cardata");
    EXPECT_TRUE(sameBits(got, a) || sameBits(got, b)) << "round " << round;
  }
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(BinarySerializerTest, ADamagedFileIsKeptAsideLoggedAndReadAsDefaults) {
  // The first byte is 'g' (0x67) where the stream header's record type, 0, belongs, hence the
  // error at byte 0.
  writeRaw("cardata", "garbage");
  CarIndexData car = BinarySerializer::Load<CarIndexData>("cardata");
  EXPECT_EQ(car.coins, 1000);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find((dir() / "cardata").string()), std::string::npos) << log_[0];
  EXPECT_NE(log_[0].find("at byte 0: expected the stream header"), std::string::npos) << log_[0];
  EXPECT_NE(log_[0].find("kept it as cardata.corrupt-1"), std::string::npos) << log_[0];
  // The file was moved, not copied, so the next load finds none and does not report the same
  // damage again.
  EXPECT_FALSE(fs::exists(dir() / "cardata"));
  EXPECT_EQ(readRaw("cardata.corrupt-1"), "garbage");

  // The next save writes a fresh file; a second damage never replaces the first kept copy.
  BinarySerializer::Save(car, "cardata");
  EXPECT_EQ(readRaw("cardata.corrupt-1"), "garbage");
  // This time the stream is well formed but holds another record, so it is refused for its class
  // and not for its bytes. Number 1 is taken, which makes the kept copy number 2.
  std::vector<std::byte> other = fixture("playerdata-default");
  writeRaw("cardata", std::string(reinterpret_cast<const char*>(other.data()), other.size()));
  BinarySerializer::Load<CarIndexData>("cardata");
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_NE(log_[1].find("expected the root object to be of class CarIndexData, found class \"PlayerData\""),
            std::string::npos)
      << log_[1];
  EXPECT_NE(log_[1].find("cardata.corrupt-2"), std::string::npos) << log_[1];
  EXPECT_EQ(readRaw("cardata.corrupt-1"), "garbage");
  EXPECT_EQ(fs::file_size(dir() / "cardata.corrupt-2"), other.size());
}

TEST_F(BinarySerializerTest, AFileThatCannotBeReadIsKeptAsideToo) {
  // In place of the file: a folder (an I/O error), then a file far larger than any record.
  fs::create_directories(dir() / "storedata" / "inner");
  // Reading a folder as a file fails, but it can still be renamed, so it is set aside with its
  // contents and the defaults are returned.
  EXPECT_EQ(BinarySerializer::Load<StoreManagerData>("storedata").BubbleUpgradePrice, 1000);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("storedata.corrupt-1"), std::string::npos) << log_[0];
  EXPECT_TRUE(fs::is_directory(dir() / "storedata.corrupt-1" / "inner"));

  // 2 << 20 is 2097152 bytes, twice the allowed size.
  writeRaw("storedata", std::string(2 << 20, 'x'));
  EXPECT_EQ(BinarySerializer::Load<StoreManagerData>("storedata").CursorUpgradePrice, 800);
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_NE(log_[1].find("more than the 1048576 allowed"), std::string::npos) << log_[1];
  EXPECT_TRUE(fs::exists(dir() / "storedata.corrupt-2"));
}

TEST_F(BinarySerializerTest, ASaveThatCannotBeWrittenIsLoggedOnceAndKeepsTheOldFile) {
  BinarySerializer::Save(CarIndexData{}, "cardata");
  // A file where the spare should be made cannot be moved aside past the last kept name.
  fs::create_directories(dir() / "cardata.tmp");
  // Takes each name the folder could be moved to, so the save has to give up before it touches the
  // old file.
  for (int n = 1; n <= td::kMaxKeptAside; ++n) writeRaw("cardata.tmp.corrupt-" + std::to_string(n), "");
  CarIndexData car;
  car.coins = 5;
  BinarySerializer::Save(car, "cardata");
  BinarySerializer::Save(car, "cardata");
  ASSERT_EQ(log_.size(), 1u) << "a failure that repeats is logged once";
  EXPECT_NE(log_[0].find("Cannot save: cannot keep aside " + (dir() / "cardata.tmp").string()),
            std::string::npos)
      << log_[0];
  // Still the default coins of the first save, not the 5 of the two that failed.
  EXPECT_EQ(BinarySerializer::Load<CarIndexData>("cardata").coins, 1000);

  // Once saves work again, a new failure is told again.
  fs::remove(dir() / "cardata.tmp");
  // A save that works ends the silence about repeated failures; without it the next one would not
  // be logged.
  BinarySerializer::Save(car, "cardata");
  EXPECT_EQ(BinarySerializer::Load<CarIndexData>("cardata").coins, 5);
  // The working save left a regular file here, which has to go before a folder can take its name.
  // The kept names are all still in use, so that folder alone makes the next save fail.
  fs::remove(dir() / "cardata.tmp");
  fs::create_directories(dir() / "cardata.tmp");
  BinarySerializer::Save(car, "cardata");
  EXPECT_EQ(log_.size(), 2u);
}

struct NotARecord {
  int x = 4;
};

TEST_F(BinarySerializerTest, ATypeThatIsNoSaveRecordIsRefusedWithALogLine) {
  EXPECT_TRUE(BinarySerializer::IsSerializable<CarIndexData>());
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(BinarySerializer::IsSerializable<NotARecord>());
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0], "The type (anonymous namespace)::NotARecord is not marked as serializable.");

  BinarySerializer::Save(NotARecord{9}, "cardata");
  // The type is refused before the store touches the disk, so not even the folder appears.
  EXPECT_FALSE(fs::exists(dir()));
  EXPECT_EQ(BinarySerializer::Load<NotARecord>("cardata").x, 4);
  // One line each from IsSerializable, Save and Load.
  EXPECT_EQ(log_.size(), 3u);
}

TEST_F(BinarySerializerTest, DeleteRemovesTheFileAndLogs) {
  BinarySerializer::Save(PlayerData{}, "playerdata");
  BinarySerializer::Delete("playerdata");
  EXPECT_FALSE(BinarySerializer::HasSaved("playerdata"));
  EXPECT_EQ(log_, std::vector<std::string>{"Delete Done"});

  // A folder that is not empty cannot be removed like a file, which forces the failure.
  fs::create_directories(dir() / "playerdata" / "inner");
  BinarySerializer::Delete("playerdata");
  ASSERT_EQ(log_.size(), 2u);
  // rfind from position 0 tests for a prefix, leaving the rest of the message open.
  EXPECT_EQ(log_[1].rfind("Cannot delete " + (dir() / "playerdata").string(), 0), 0u) << log_[1];
}

TEST_F(BinarySerializerTest, WithoutADataDirectoryNothingIsWritten) {
  BinarySerializer::persistentDataPath.clear();
  BinarySerializer::Save(CarIndexData{}, "cardata");
  EXPECT_EQ(BinarySerializer::Load<CarIndexData>("cardata").coins, 1000);
  // One line from the save and one from the load, which still returns the defaults.
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[0], "Cannot save cardata: BinarySerializer::persistentDataPath is not set");
}

TEST(SurrogateSelector, HoldsTheFiveValueTypeAdapters) {
  SurrogateSelector s = BinarySerializer::GetSurrogateSelector();
  EXPECT_EQ(s.adapters().size(), 5u);
  const ValueTypeAdapter* v3 = s.find("td.Vec3");
  // Stops the test here on a missing adapter, since the next lines follow the pointer.
  ASSERT_NE(v3, nullptr);
  EXPECT_EQ(v3->memberCount, 3u);
  EXPECT_EQ(v3->memberNames[2], "z");
  ASSERT_NE(s.find("td.Color"), nullptr);
  EXPECT_EQ(s.find("td.Color")->memberNames[3], "a");
  EXPECT_EQ(s.find("td.Quat")->memberNames[3], "w");
  // Names are matched in full, with their td prefix.
  EXPECT_EQ(s.find("Vec3"), nullptr);
}

}  // namespace
