// The developer log keeps the latest lines of a long run, and the trace still reads each line once.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.h"

TEST(Log, ALongRunKeepsTheLatestLinesAndTellsEachLineOnce) {
  td::Log log;
  std::size_t told = 0;
  std::string last;
  for (int i = 0; i < 5 * static_cast<int>(td::Log::kMaxLines); ++i) {
    log.write("line " + std::to_string(i));
    EXPECT_LE(log.lines().size(), td::Log::kMaxLines);
    if (i % 7 == 0) {
      for (const std::string& l : log.takeNew()) {
        EXPECT_NE(l, last);
        last = l;
        ++told;
      }
    }
  }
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
