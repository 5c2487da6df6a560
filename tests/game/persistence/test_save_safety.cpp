// What a save survives: a power cut after any file operation, a reader in the middle of a save, a
// damaged file with a whole previous save beside it, a file that can be neither read nor kept aside,
// hostile files in the data folder and a full disk.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/persistence/binary_serializer.h"
#include "platform/storage/storage_error.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::RecordingFileSystem;

namespace {

// Derives the fields it sets from n, so a record tells which save it came from: record(7) has 1007
// coins, level 7 and a slider value of 12. A mix of two saves would not match any single n.
CarIndexData record(int n) {
  CarIndexData car;
  car.coins = 1000 + n;
  car.LevelIndex = n;
  car.BubbleSliderUpgradeValue = 5.0f + static_cast<float>(n);
  return car;
}

// Compares the encoded bytes, which covers whatever the encoding stores without naming the fields
// here.
bool same(const CarIndexData& a, const CarIndexData& b) {
  std::vector<std::byte> x, y;
  encodeRecord(a, x);
  encodeRecord(b, y);
  return x == y;
}

std::string bytesAsString(const std::vector<std::byte>& b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// The exact bytes a save of this record should leave in its file, for comparing with the disk or
// for planting a valid file.
std::string streamOf(const CarIndexData& car) {
  std::vector<std::byte> b;
  encodeRecord(car, b);
  return bytesAsString(b);
}

// The store's static set-up for one test, undone after it.
class SaveStore {
 public:
  // These settings are static, so only one SaveStore may be alive at a time: the end of one would
  // undo the settings of another. Without a file system given, the tests work on real files in a
  // temporary folder.
  explicit SaveStore(const fs::path& dataDir, td::FileSystem* fileSystem = nullptr) {
    BinarySerializer::persistentDataPath = dataDir.string();
    BinarySerializer::fileSystem = fileSystem;
    // The sink keeps a pointer to this object, which must therefore stay where it was built until
    // the destructor removes the sink.
    BinarySerializer::SetLogSink([this](std::string_view line) { log.emplace_back(line); });
  }
  ~SaveStore() {
    BinarySerializer::SetLogSink({});
    BinarySerializer::fileSystem = nullptr;
    BinarySerializer::persistentDataPath.clear();
    // The constructor does not set the durability. A test may choose it before or after building
    // the store, and it is put back here either way.
    BinarySerializer::durability = td::Durability::kPowerLoss;
  }
  std::vector<std::string> log;
};

// A disk as a power cut would leave it, with the two records that may be found on it.
struct Cut {
  RecordingFileSystem disk;
  int before;  // the record saved last, -1 for none
  int during;  // the record being saved
};

// Saves records 0..n-1 in turn on a recording disk and collects every state that a power cut after
// any operation could leave.
std::vector<Cut> cutsDuringSaves(int n) {
  RecordingFileSystem disk;
  disk.seedFolder("/data");
  SaveStore store("/data", &disk);
  std::vector<Cut> cuts;
  int before = -1, during = 0;
  // The callback reads before and during by reference, so the loop must set both ahead of each
  // Save for the cuts to be labelled rightly.
  disk.observe([&] {
    for (RecordingFileSystem& state : disk.crashStates()) cuts.push_back({std::move(state), before, during});
  });
  for (int i = 0; i < n; ++i) {
    // The first save has no predecessor: i = 0 gives before = -1, which lostOrTorn takes to mean
    // the default record.
    before = i - 1;
    during = i;
    BinarySerializer::Save(record(i), "cardata");
  }
  // The message after << is evaluated only on failure, so front is not called on an empty log.
  EXPECT_TRUE(store.log.empty()) << store.log.front();
  return cuts;
}

// How many cuts read back as neither the record before nor the one being saved.
int lostOrTorn(std::vector<Cut>& cuts) {
  int bad = 0;
  for (Cut& cut : cuts) {
    SaveStore store("/data", &cut.disk);
    const CarIndexData got = BinarySerializer::Load<CarIndexData>("cardata");
    // Either record will do, since a cut may fall before or after the moment the new save takes
    // effect. With nothing saved before, the defaults stand for the old record.
    const bool ok =
        same(got, cut.before < 0 ? CarIndexData{} : record(cut.before)) || same(got, record(cut.during));
    if (!ok) ++bad;
    // Whatever the cut left, the game can go on saving from it.
    BinarySerializer::Save(record(99), "cardata");
    EXPECT_TRUE(same(BinarySerializer::Load<CarIndexData>("cardata"), record(99)));
  }
  return bad;
}

TEST(SaveCrashConsistency, APowerCutAfterAnyOperationLeavesTheOldRecordOrTheNew) {
  std::vector<Cut> cuts = cutsDuringSaves(4);
  // Guards against an empty pass: with no cuts collected, the count of bad ones would be zero as
  // well.
  ASSERT_GT(cuts.size(), 40u);
  EXPECT_EQ(lostOrTorn(cuts), 0);
}

TEST(SaveCrashConsistency, ACutWhileThePreviousSaveIsPutBackLosesNothing) {
  RecordingFileSystem disk;
  disk.seed("/data/GameData/cardata", "damaged");
  disk.seed("/data/GameData/cardata.tmp", streamOf(record(7)));
  std::vector<Cut> cuts;
  {
    SaveStore store("/data", &disk);
    // While Load puts the spare back, before and during are both 7, so record 7 is the only
    // accepted outcome. From the Save on, record 8 is accepted too.
    int during = 7;
    disk.observe([&] {
      for (RecordingFileSystem& state : disk.crashStates()) cuts.push_back({std::move(state), 7, during});
    });
    EXPECT_TRUE(same(BinarySerializer::Load<CarIndexData>("cardata"), record(7)));
    during = 8;
    BinarySerializer::Save(record(8), "cardata");
    // The disk outlives this block but the callback refers to during, which does not, so it has to
    // be removed first.
    disk.observe({});
  }
  ASSERT_GT(cuts.size(), 10u);
  EXPECT_EQ(lostOrTorn(cuts), 0);
}

TEST(SaveCrashConsistency, WithoutFlushingTheModelDoesLoseSaves) {
  // The same run without flushes must fail the check, or the model would prove nothing.
  BinarySerializer::durability = td::Durability::kProcessCrash;
  std::vector<Cut> cuts = cutsDuringSaves(4);
  BinarySerializer::durability = td::Durability::kPowerLoss;
  EXPECT_GT(lostOrTorn(cuts), 0);
}

TEST(SaveConcurrentReader, AReaderNeverSeesARecordMadeOfTwoSaves) {
  testsupport::TempDir dir("reader");
  SaveStore store(dir.path());
  // Durability does not change what a reader sees; without flushes the loop is fast.
  BinarySerializer::durability = td::Durability::kProcessCrash;
  // The file must exist before the reader starts, since a missing file counts as a failure.
  BinarySerializer::Save(record(0), "cardata");
  // Worked out before the thread starts. The reader then uses only this path and does not touch
  // the serializer's static settings, which the main thread is using.
  const std::string path = BinarySerializer::GetFilePath("cardata");

  std::atomic<bool> stop = false;
  std::atomic<int> reads = 0, mixed = 0, failed = 0;
  std::thread reader([&] {
    std::vector<std::byte> bytes;
    while (!stop) {
      try {
        if (!td::readFile(path, bytes, nrbf::kMaxStreamBytes)) {
          ++failed;
          continue;
        }
        const CarIndexData got = decodeRecord<CarIndexData>(bytes);
        // The level index says which save the bytes claim to be. Rebuilding that record and
        // comparing catches coins or a slider value from another save.
        if (!same(got, record(got.LevelIndex))) ++mixed;
      } catch (const std::exception&) {
        // A stream that is cut short fails to decode and lands here, so a torn file is counted
        // apart from a mixed one.
        ++failed;
      }
      ++reads;
    }
  });
  for (int i = 1; i <= 3000; ++i) BinarySerializer::Save(record(i), "cardata");
  while (reads < 3000) std::this_thread::yield();
  stop = true;
  // Joined before the results are checked, so the counters are final and the thread is gone before
  // the locals it refers to.
  reader.join();
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(store.log.empty());
}

class SaveFallback : public ::testing::Test {
 protected:
  fs::path dir() const { return tmp_ / "GameData"; }
  void write(const std::string& name, const std::string& bytes) {
    tmp_.write(fs::path("GameData") / name, bytes);
  }
  std::string read(const std::string& name) { return tmp_.read(fs::path("GameData") / name); }

  // Declared before store_, which takes its path. Members are destroyed in reverse order, so the
  // settings are undone before the folder goes away.
  testsupport::TempDir tmp_{"fallback"};
  SaveStore store_{tmp_.path()};
};

TEST_F(SaveFallback, AnUnreadableFileGivesWayToThePreviousSave) {
  BinarySerializer::Save(record(1), "cardata");
  BinarySerializer::Save(record(2), "cardata");
  // After two saves the file holds record 2 and the spare record 1. Keeping only the first 100
  // bytes damages the newer one alone.
  const std::string torn = read("cardata").substr(0, 100);
  write("cardata", torn);

  EXPECT_TRUE(same(BinarySerializer::Load<CarIndexData>("cardata"), record(1)));
  ASSERT_EQ(store_.log.size(), 1u);
  EXPECT_NE(store_.log[0].find("kept it as cardata.corrupt-1; used the previous save from cardata.tmp"),
            std::string::npos)
      << store_.log[0];
  EXPECT_EQ(read("cardata.corrupt-1"), torn);
  // The previous save is the file again, so the next save keeps it as its spare.
  EXPECT_EQ(read("cardata"), streamOf(record(1)));
  EXPECT_FALSE(fs::exists(dir() / "cardata.tmp"));
  BinarySerializer::Save(record(3), "cardata");
  EXPECT_EQ(read("cardata"), streamOf(record(3)));
  EXPECT_EQ(read("cardata.tmp"), streamOf(record(1)));
}

TEST_F(SaveFallback, AMissingFileGivesWayToAWholeSpare) {
  // What a cut between writing the first save and naming it leaves.
  write("cardata.tmp", streamOf(record(5)));
  EXPECT_TRUE(same(BinarySerializer::Load<CarIndexData>("cardata"), record(5)));
  EXPECT_EQ(read("cardata"), streamOf(record(5)));
  ASSERT_EQ(store_.log.size(), 1u);
  EXPECT_NE(store_.log[0].find("used the previous save from cardata.tmp"), std::string::npos)
      << store_.log[0];

  // A torn spare and no file is a first start, and nothing to tell.
  fs::remove(dir() / "cardata");
  // The length is given because the text starts with a zero byte, which would otherwise end the
  // string at once.
  write("cardata.tmp", std::string("\x00\x01", 2));
  EXPECT_TRUE(same(BinarySerializer::Load<CarIndexData>("cardata"), CarIndexData{}));
  EXPECT_EQ(store_.log.size(), 1u);
}

TEST_F(SaveFallback, AFileThatCanBeNeitherReadNorKeptAsideIsNeverWrittenOver) {
  write("cardata", "damaged");
  // Takes up all the names that a damaged file could be moved to, so Load has no way to keep it
  // aside.
  for (int n = 1; n <= td::kMaxKeptAside; ++n) write("cardata.corrupt-" + std::to_string(n), "");

  EXPECT_TRUE(same(BinarySerializer::Load<CarIndexData>("cardata"), CarIndexData{}));
  ASSERT_EQ(store_.log.size(), 1u);
  EXPECT_NE(store_.log[0].find("1000 damaged copies are kept already, so it is left as it is and saves go to "
                               "cardata.saved"),
            std::string::npos)
      << store_.log[0];
  for (int i = 1; i <= 3; ++i) BinarySerializer::Save(record(i), "cardata");
  EXPECT_EQ(read("cardata"), "damaged");
  // All three saves went to the file beside, each replacing the last, while the damaged bytes stay
  // as they were.
  EXPECT_EQ(read("cardata.saved"), streamOf(record(3)));
  EXPECT_EQ(store_.log.size(), 1u) << "said once";

  // The next start finds the progress beside the file, and still leaves the file alone.
  EXPECT_TRUE(same(BinarySerializer::Load<CarIndexData>("cardata"), record(3)));
  BinarySerializer::Save(record(4), "cardata");
  EXPECT_EQ(read("cardata"), "damaged");
  EXPECT_EQ(read("cardata.saved"), streamOf(record(4)));

  // Once there is room to keep it aside, the save beside becomes the file.
  fs::remove(dir() / "cardata.corrupt-7");
  EXPECT_TRUE(same(BinarySerializer::Load<CarIndexData>("cardata"), record(4)));
  EXPECT_EQ(read("cardata.corrupt-7"), "damaged");
  EXPECT_EQ(read("cardata"), streamOf(record(4)));
  EXPECT_FALSE(fs::exists(dir() / "cardata.saved"));
  BinarySerializer::Save(record(5), "cardata");
  EXPECT_EQ(read("cardata"), streamOf(record(5)));
}

TEST(SaveReadOnlyFolder, AnUnreadableFileInAReadOnlyFolderIsLeftAlone) {
  RecordingFileSystem disk;
  disk.seed("/data/GameData/cardata", "damaged");
  bool readOnly = true;
  disk.inject([&](const std::string& op, const fs::path&) {
    // Reading still works on a read-only folder, so this operation alone is let through and all
    // others fail.
    const bool changes = op != "openForReading";
    return readOnly && changes ? std::make_error_code(std::errc::read_only_file_system) : std::error_code{};
  });
  SaveStore store("/data", &disk);
  EXPECT_TRUE(same(BinarySerializer::Load<CarIndexData>("cardata"), CarIndexData{}));
  ASSERT_EQ(store.log.size(), 1u);
  EXPECT_NE(store.log[0].find("cannot keep it aside: Read-only file system"), std::string::npos)
      << store.log[0];
  for (int i = 0; i < 5; ++i) BinarySerializer::Save(record(i), "cardata");
  EXPECT_EQ(store.log.size(), 2u) << "a failing save is told once";
  EXPECT_NE(store.log[1].find("Cannot save"), std::string::npos) << store.log[1];

  // The folder becomes writable during the run: the file is still not written over.
  readOnly = false;
  // Load found the file damaged and could not move it. That finding must outlast the failed saves,
  // so this first save that can succeed goes to cardata.saved.
  BinarySerializer::Save(record(6), "cardata");
  EXPECT_EQ(disk.contents("/data/GameData/cardata"), "damaged");
  EXPECT_EQ(disk.contents("/data/GameData/cardata.saved"), streamOf(record(6)));
}

TEST(SaveFullDisk, AFullDiskKeepsTheOldFileAndLeavesNoSpare) {
  RecordingFileSystem disk;
  disk.seed("/data/GameData/cardata", streamOf(record(1)));
  bool full = true;
  disk.inject([&](const std::string& op, const fs::path&) {
    return full && op == "write" ? std::make_error_code(std::errc::no_space_on_device) : std::error_code{};
  });
  SaveStore store("/data", &disk);
  EXPECT_TRUE(same(BinarySerializer::Load<CarIndexData>("cardata"), record(1)));
  // Four saves in a row fail at their first write, but the log below gets one line for all of
  // them.
  for (int i = 2; i < 6; ++i) BinarySerializer::Save(record(i), "cardata");
  ASSERT_EQ(store.log.size(), 1u);
  EXPECT_NE(store.log[0].find("No space left on device"), std::string::npos) << store.log[0];
  EXPECT_EQ(disk.contents("/data/GameData/cardata"), streamOf(record(1)));
  // The full list of names shows that the failed attempts left no half-written spare behind to
  // take up room.
  EXPECT_EQ(disk.names(),
            (std::vector<std::string>{"/", "/data", "/data/GameData", "/data/GameData/cardata"}));
  full = false;
  // A save after a run of failures has to work without a new Load in between.
  BinarySerializer::Save(record(7), "cardata");
  EXPECT_TRUE(same(BinarySerializer::Load<CarIndexData>("cardata"), record(7)));
}

// Adds nothing to the fixture; it only groups these tests under their own name.
class HostileFiles : public SaveFallback {};

TEST_F(HostileFiles, ASpareThatLinksElsewhereNeverWritesThere) {
  BinarySerializer::Save(record(1), "cardata");
  tmp_.write("elsewhere", "not a save");
  fs::remove(dir() / "cardata.tmp");
  // Writing to the spare by its plain name would follow this link and overwrite the file it points
  // to.
  fs::create_symlink(tmp_ / "elsewhere", dir() / "cardata.tmp");
  BinarySerializer::Save(record(2), "cardata");
  BinarySerializer::Save(record(3), "cardata");
  EXPECT_EQ(tmp_.read("elsewhere"), "not a save");
  EXPECT_EQ(read("cardata"), streamOf(record(3)));
  // fs::is_symlink looks at the link and not at its target, so this shows that the link itself was
  // moved.
  EXPECT_TRUE(fs::is_symlink(dir() / "cardata.tmp.corrupt-1"));
  ASSERT_EQ(store_.log.size(), 1u);
  EXPECT_NE(store_.log[0].find("which was a symbolic link in the way of saving, to cardata.tmp.corrupt-1"),
            std::string::npos)
      << store_.log[0];
}

TEST_F(HostileFiles, AFolderInPlaceOfTheSpareIsMovedAsideOnce) {
  // The inner folder keeps the directory from being empty, so a plain remove could not clear it
  // out of the way.
  fs::create_directories(dir() / "cardata.tmp" / "inner");
  for (int i = 1; i <= 3; ++i) BinarySerializer::Save(record(i), "cardata");
  EXPECT_EQ(read("cardata"), streamOf(record(3)));
  EXPECT_TRUE(fs::is_directory(dir() / "cardata.tmp.corrupt-1" / "inner"));
  ASSERT_EQ(store_.log.size(), 1u);
  EXPECT_NE(store_.log[0].find("which was a directory in the way"), std::string::npos) << store_.log[0];
}

void makeSocket(const fs::path& p) {
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Strictly less, because the copy below also writes the terminating zero. A longer path ends the
  // helper here, before anything is copied.
  ASSERT_LT(p.string().size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, p.c_str());
  // Binding is what creates the name in the folder. The name remains after the socket is closed,
  // which is all the test needs.
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(s);
}

TEST_F(HostileFiles, ANameThatIsNoRegularFileIsNamedRightlyKeptAsideAndReadAsDefaults) {
  struct Case {
    const char* kind;
    std::function<void(const fs::path&)> make;
  };
  // Opening a FIFO for reading normally waits for a writer, and none comes here. That case would
  // hang, not just fail, if the kind of file were not settled without such a wait.
  const std::vector<Case> cases = {
      {"a directory", [](const fs::path& p) { fs::create_directories(p / "inner"); }},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a symbolic link", [this](const fs::path& p) { fs::create_symlink(tmp_ / "elsewhere", p); }},
      {"a socket", [](const fs::path& p) { makeSocket(p); }},
  };
  // The link points to a perfectly valid save. Getting the defaults and not record 8 shows that
  // the link was not followed.
  tmp_.write("elsewhere", streamOf(record(8)));
  fs::create_directories(dir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Clears the copy kept aside in the previous round, so each kind ends up as cardata.corrupt-1
    // again.
    fs::remove_all(dir());
    fs::create_directories(dir());
    store_.log.clear();
    c.make(dir() / "cardata");
    EXPECT_TRUE(same(BinarySerializer::Load<CarIndexData>("cardata"), CarIndexData{}));
    ASSERT_EQ(store_.log.size(), 1u);
    EXPECT_NE(store_.log[0].find(std::string("(it is ") + c.kind +
                                 ", not a regular file); kept it as cardata.corrupt-1"),
              std::string::npos)
        << store_.log[0];
    BinarySerializer::Save(record(2), "cardata");
    // symlink_status does not follow links, so a link to a regular file would fail here.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir() / "cardata")));
    EXPECT_EQ(read("cardata"), streamOf(record(2)));
  }
  EXPECT_EQ(tmp_.read("elsewhere"), streamOf(record(8)));
}

}  // namespace
