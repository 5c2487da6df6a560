// The developer log keeps the latest lines of a long run, and the trace still reads each line once.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"

// Writes five times as many lines as the log keeps. The history must stay within kMaxLines, while
// takeNew(), called at every seventh line, still hands out each line once.
TEST(Log, ALongRunKeepsTheLatestLinesAndTellsEachLineOnce) {
  td::Log log;
  std::size_t told = 0;
  std::string last;
  for (int i = 0; i < 5 * static_cast<int>(td::Log::kMaxLines); ++i) {
    log.write("line " + std::to_string(i));
    EXPECT_LE(log.lines().size(), td::Log::kMaxLines);
    if (i % 7 == 0) {
      for (const std::string& l : log.takeNew()) {
        // Catches a line told twice in a row; other repeats or losses show in the total below.
        EXPECT_NE(l, last);
        last = l;
        ++told;
      }
    }
  }
  // Fetches the lines written since the last multiple of 7, without which the total would fall
  // short.
  for (const std::string& l : log.takeNew()) {
    last = l;
    ++told;
  }
  EXPECT_EQ(told, 5 * td::Log::kMaxLines);
  EXPECT_EQ(last, "line " + std::to_string(5 * td::Log::kMaxLines - 1));
  EXPECT_EQ(log.lines().back(), last);
  EXPECT_TRUE(log.contains("line " + std::to_string(5 * td::Log::kMaxLines - 100)));
  EXPECT_FALSE(log.contains("line 0"));
}

TEST(Log, SinksHearEveryLineWithItsLevelAndAFailureIsAnError) {
  td::World world;
  std::vector<std::pair<td::LogLevel, std::string>> heard;
  // The sink is given a view, so heard builds its own string from it.
  world.log().addSink([&](td::LogLevel level, std::string_view line) { heard.emplace_back(level, line); });
  world.log().write("plain");
  world.log().write(td::LogLevel::Warning, "careful");
  // fail() writes to the log itself, which makes this the third line heard.
  world.fail("broken");
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0], std::make_pair(td::LogLevel::Info, std::string("plain")));
  EXPECT_EQ(heard[1], std::make_pair(td::LogLevel::Warning, std::string("careful")));
  EXPECT_EQ(heard[2], std::make_pair(td::LogLevel::Error, std::string("broken")));
  EXPECT_EQ(world.log().lines().size(), 3u);  // the history keeps the text alone
}
