/*
 * Exercises reading, atomic replacement, spare copies and keeping damaged files aside, mostly
 * against real files in a temporary folder. One test uses a recording file system instead, to make
 * a single operation fail on demand. Replacement goes through a temporary path beside the file,
 * and with a backup asked for, that same path holds the previous contents afterwards.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "platform/storage/file_io.h"
#include "platform/storage/storage_error.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/temp_dir.h"

namespace {

// The span only points into the string. A temporary made in the call's argument lives until that
// call returns, but the span must not be stored.
std::span<const std::byte> bytesOf(const std::string& s) {
  return std::as_bytes(std::span(s.data(), s.size()));
}

class FileIo : public ::testing::Test {
 protected:
  testsupport::TempDir dir_{"storage"};
};

TEST_F(FileIo, ReadsWholeFilesAndTellsAMissingOneFromAFailure) {
  std::vector<std::byte> out;
  // A missing file or parent folder is an ordinary answer, false, not an exception.
  EXPECT_FALSE(td::readFile(dir_ / "missing", out, 100));
  EXPECT_FALSE(td::readFile(dir_ / "no" / "folder", out, 100));

  dir_.write("f", "hello");
  ASSERT_TRUE(td::readFile(dir_ / "f", out, 100));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), out.size()), "hello");
  // Five bytes against a limit of four is an error, not a shortened read. So is reading a folder.
  EXPECT_THROW(td::readFile(dir_ / "f", out, 4), td::StorageError);
  EXPECT_THROW(td::readFile(dir_.path(), out, 100), td::StorageError);
  dir_.write("empty", "");
  // An empty file counts as found, and out, reused from the reads above, must end up empty.
  EXPECT_TRUE(td::readFile(dir_ / "empty", out, 100));
  EXPECT_TRUE(out.empty());
}

TEST_F(FileIo, AnAtomicWriteReplacesTheFileAndLeavesNothingBeside) {
  dir_.write("f", "old contents");
  td::writeFileAtomically(dir_ / "f", bytesOf("new"));
  EXPECT_EQ(dir_.read("f"), "new");
  td::writeFileAtomically(dir_ / "f", bytesOf("flushed"), td::Durability::kPowerLoss);
  EXPECT_EQ(dir_.read("f"), "flushed");
  EXPECT_FALSE(std::filesystem::exists(td::temporaryPathFor(dir_ / "f")));
  // Counts the folder's entries, so a leftover under another name would show as well.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);

  try {
    td::writeFileAtomically(dir_ / "no" / "f", bytesOf("x"));
    FAIL() << "wrote into a missing folder";
  } catch (const td::StorageError& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
  }
}

TEST_F(FileIo, TheSpareHoldsThePreviousContents) {
  dir_.write("f", "old contents, longer than the rest");
  td::writeFileAtomically(dir_ / "f", bytesOf("new"), td::Durability::kProcessCrash,
                          td::Backup::kKeepPrevious);
  EXPECT_EQ(dir_.read("f"), "new");
  // The helper's paths are relative to the test folder, so the bare name is turned into the
  // spare's name.
  EXPECT_EQ(dir_.read(td::temporaryPathFor("f")), "old contents, longer than the rest");
  // This write reuses the path of a spare 34 characters long for 6 characters of text; a tail left
  // from the longer text would show in the checks. The older spare is given up.
  td::writeFileAtomically(dir_ / "f", bytesOf("second"), td::Durability::kProcessCrash,
                          td::Backup::kKeepPrevious);
  EXPECT_EQ(dir_.read("f"), "second");
  EXPECT_EQ(dir_.read(td::temporaryPathFor("f")), "new");
  // The first write of a file has nothing to swap with.
  td::writeFileAtomically(dir_ / "g", bytesOf("first"), td::Durability::kPowerLoss,
                          td::Backup::kKeepPrevious);
  EXPECT_EQ(dir_.read("g"), "first");
}

// Phones below the C library's renameat2 (and file systems without the swap) say the swap is not
// supported: the write goes on with a plain rename, keeping no spare.
TEST(FileIoWithoutSwap, AnUnsupportedSwapStillReplacesTheFile) {
  testsupport::RecordingFileSystem fs;
  fs.seed("/data/f", "old");
  // Only the swap fails; the empty error code lets the other operations go on.
  fs.inject([](const std::string& op, const std::filesystem::path&) {
    return op == "exchange" ? std::make_error_code(std::errc::not_supported) : std::error_code();
  });
  td::writeFileAtomically("/data/f", bytesOf("new"), td::Durability::kPowerLoss, td::Backup::kKeepPrevious,
                          fs);
  EXPECT_EQ(fs.contents("/data/f"), "new");
  EXPECT_EQ(fs.contents(td::temporaryPathFor("/data/f")), std::nullopt);
}

TEST_F(FileIo, KeepingAsideNeverReplacesAnEarlierCopy) {
  // The gap at 2 shows that the first free number is taken, not the one after the highest: first
  // 2, then 4, as 3 is in use.
  dir_.write("f.corrupt-1", "one");
  dir_.write("f.corrupt-3", "three");
  dir_.write("f", "two");
  EXPECT_EQ(td::keepAside(dir_ / "f"), dir_ / "f.corrupt-2");
  dir_.write("f", "four");
  EXPECT_EQ(td::keepAside(dir_ / "f"), dir_ / "f.corrupt-4");
  EXPECT_EQ(dir_.read("f.corrupt-1"), "one");
  EXPECT_EQ(dir_.read("f.corrupt-2"), "two");
  EXPECT_EQ(dir_.read("f.corrupt-3"), "three");
  EXPECT_EQ(dir_.read("f.corrupt-4"), "four");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "f"));
  // The file was moved, not copied, so a second call finds nothing to keep.
  EXPECT_THROW(td::keepAside(dir_ / "f"), td::StorageError);
}

TEST_F(FileIo, CreatesFoldersAndTellsFilesFromFolders) {
  td::createDirectories(dir_ / "a" / "b");
  EXPECT_TRUE(td::directoryExists(dir_ / "a" / "b"));
  EXPECT_FALSE(td::fileExists(dir_ / "a" / "b"));
  dir_.write("a/file", "x");
  EXPECT_TRUE(td::fileExists(dir_ / "a" / "file"));
  EXPECT_FALSE(td::directoryExists(dir_ / "a" / "file"));
  // A plain file stands where a parent folder is needed.
  EXPECT_THROW(td::createDirectories(dir_ / "a" / "file" / "c"), td::StorageError);
}

}  // namespace
