// The log file of the data folder: appended across runs, one record a line, rotated at its limit.
#include <gtest/gtest.h>

#include "platform/storage/log_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A last line without a newline is counted too.
size_t linesIn(const fs::path& p) {
  std::ifstream in(p);
  size_t n = 0;
  for (std::string l; std::getline(in, l);) ++n;
  return n;
}

TEST(LogFile, AppendsAcrossRunsOneRecordALine) {
  testsupport::TempDir dir{"logfile"};
  {
    // The folder does not exist yet, so opening the log must make it. The inner block closes this
    // log before the next one opens, as between two runs.
    td::LogFile f(dir / "data");
    ASSERT_TRUE(f.ok()) << f.error();
    f.write("info", "first");
  }
  td::LogFile f(dir / "data");
  // The line break has to become a space, or one record would take two lines.
  f.write("error", "two\nlines");
  const std::string text = dir.read("data/tugdoll.log");
  EXPECT_EQ(linesIn(dir / "data/tugdoll.log"), 2u) << text;
  EXPECT_NE(text.find(" info: first\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" error: two lines\n"), std::string::npos) << text;
}

TEST(LogFile, PastItsLimitTheFileBecomesTheOlderCopyAndANewOneStarts) {
  testsupport::TempDir dir{"logfile"};
  td::LogFile f(dir.path(), 1000);
  for (int i = 0; i < 200; ++i) f.write("info", "line " + std::to_string(i));
  EXPECT_LE(fs::file_size(dir / "tugdoll.log"), 1000u);
  EXPECT_LE(fs::file_size(dir / "tugdoll.log.1"), 1000u);
  EXPECT_NE(dir.read("tugdoll.log").find("line 199\n"), std::string::npos);
  EXPECT_EQ(dir.read("tugdoll.log.1").find("line 0\n"), std::string::npos) << "the oldest lines stayed";
  // A full file from an earlier run is rotated on opening.
  td::LogFile again(dir.path(), fs::file_size(dir / "tugdoll.log"));
  again.write("info", "fresh");
  // The limit given equals the file's size, so reaching the limit is already enough to rotate.
  EXPECT_EQ(linesIn(dir / "tugdoll.log"), 1u);
}

TEST(LogFile, AFolderThatCannotBeMadeIsOneClearError) {
  testsupport::TempDir dir{"logfile"};
  dir.write("file", "x");
  // The parent is a plain file. The failure is reported by ok() and error(), not by an exception.
  td::LogFile f(dir / "file" / "sub");
  EXPECT_FALSE(f.ok());
  EXPECT_NE(f.error().find("cannot make the folder"), std::string::npos) << f.error();
  f.write("info", "goes nowhere");  // and does not crash
}

}  // namespace
