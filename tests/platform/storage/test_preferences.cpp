/*
 * Checks the key and value store kept in a JSON file, mainly by writing through one
 * td::Preferences and reading through a second one opened on the same path. Problems with the file
 * do not reach the caller as exceptions; they go to a log callback, which the fixture collects in
 * log_. An empty log is therefore part of the proof that a run went well.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "platform/storage/preferences.h"
#include "tests/support/temp_dir.h"

namespace {

class PreferencesTest : public ::testing::Test {
 protected:
  // Each call makes a separate store that reads the file anew. The callback captures the fixture,
  // and each line is copied because a string_view does not own its text.
  td::Preferences open() {
    return td::Preferences(dir_ / "data" / td::Preferences::kFileName,
                           [this](std::string_view l) { log_.emplace_back(l); });
  }
  testsupport::TempDir dir_{"storage"};
  std::vector<std::string> log_;
};

TEST_F(PreferencesTest, ValuesSurviveARestart) {
  {
    td::Preferences p = open();
    EXPECT_FALSE(p.hasKey("Consent"));
    p.setInt("Consent", 1);
    p.setString("name", "Tug \"doll\"\n\u00e9");
    p.setFloat("volume", 0.1f);
    p.setFloat("negative zero", -0.0f);
    p.setFloat("nan", NAN);
    p.setInt("gone", 3);
    p.deleteKey("gone");
  }
  td::Preferences p = open();
  EXPECT_TRUE(p.hasKey("Consent"));
  EXPECT_EQ(p.getInt("Consent"), 1);
  EXPECT_EQ(p.getString("name"), "Tug \"doll\"\n\u00e9");
  // Compared bit by bit, as the text form must give back the very same float. The next two need
  // other checks: -0 equals 0, and NaN does not equal itself.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(p.getFloat("volume")), std::bit_cast<std::uint32_t>(0.1f));
  EXPECT_TRUE(std::signbit(p.getFloat("negative zero")));
  EXPECT_TRUE(std::isnan(p.getFloat("nan")));
  EXPECT_FALSE(p.hasKey("gone"));
  EXPECT_TRUE(log_.empty());

  p.deleteAll();
  // p is still alive, so deleteAll itself must have updated the file.
  EXPECT_FALSE(open().hasKey("Consent"));
}

TEST_F(PreferencesTest, AMissingKeyOrAnotherKindOfValueGivesTheFallback) {
  td::Preferences p = open();
  p.setString("s", "text");
  EXPECT_EQ(p.getInt("s", 7), 7);
  EXPECT_EQ(p.getFloat("s", 2.5f), 2.5f);
  EXPECT_EQ(p.getString("missing", "x"), "x");
  EXPECT_EQ(p.getInt("missing"), 0);
  p.setInt("s", 4);  // a key may change its kind
  EXPECT_EQ(p.getInt("s"), 4);
  EXPECT_EQ(p.getString("s", "none"), "none");
}

TEST_F(PreferencesTest, ADamagedFileIsLoggedKeptAsideAndTheStoreStartsEmpty) {
  // In order: broken syntax, a top level that is not an object, a value of the wrong type, a key
  // with two kinds, and an integer above the 32-bit maximum of 2147483647.
  const std::vector<std::string> damaged = {"{not json", "[1,2]", R"({"Consent": {"int": "one"}})",
                                            R"({"Consent": {"int": 1, "float": 2}})",
                                            R"({"Consent": {"int": 3000000000}})"};
  std::filesystem::create_directories(dir_ / "data");
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(damaged[i]);
    dir_.write(std::filesystem::path("data") / td::Preferences::kFileName, damaged[i]);
    log_.clear();
    td::Preferences p = open();
    EXPECT_FALSE(p.hasKey("Consent"));
    ASSERT_EQ(log_.size(), 1u);
    // Earlier copies stay, so the numbers run from 1 to 5 through the loop.
    const std::string kept = "preferences.json.corrupt-" + std::to_string(i + 1);
    EXPECT_NE(log_[0].find("kept it as " + kept), std::string::npos) << log_[0];
    EXPECT_EQ(dir_.read("data/" + kept), damaged[i]);
  }
  td::Preferences p = open();
  p.setInt("Consent", 1);
  // Read while p is still open: the value is on disk as soon as setInt returns.
  EXPECT_EQ(open().getInt("Consent"), 1);
}

TEST_F(PreferencesTest, AFailedWriteIsLoggedAndTheValueKeptInMemory) {
  dir_.write("data", "a file where the folder should be");
  td::Preferences p = open();
  p.setInt("Consent", 1);
  EXPECT_EQ(p.getInt("Consent"), 1);
  // Opening with no readable file logs nothing; the single line comes from the write.
  ASSERT_EQ(log_.size(), 1u);
  // rfind from position 0 gives 0 only if the line starts with this text.
  EXPECT_EQ(log_[0].rfind("Cannot save the preferences: cannot create", 0), 0u) << log_[0];
}

}  // namespace
