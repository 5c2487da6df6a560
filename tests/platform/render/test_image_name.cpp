/*
 * Checks that an image name stands for one stored string per path, so that equal paths share an
 * address as well as their text. The tests compare the addresses that str() returns, first for
 * names made in different ways, then for names made by several threads at once.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "platform/render/image_name.h"

namespace {

TEST(ImageNameTest, OnePathIsOneNameHoweverItIsMade) {
  const std::string path = "sprites/coin.svg";
  const td::ImageName a(path), b("sprites/coin.svg"), other("sprites/coin_big.svg");
  td::ImageName assigned;
  assigned = std::string_view(path);
  // The same stored string, not merely equal text.
  EXPECT_EQ(&a.str(), &b.str());
  EXPECT_EQ(&a.str(), &assigned.str());
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == other);
  EXPECT_EQ(a, "sprites/coin.svg");
  EXPECT_EQ(a, path);
  EXPECT_FALSE(a == "sprites/coin");
  EXPECT_EQ(static_cast<const std::string&>(a), path);
  std::ostringstream shown;
  shown << a;
  EXPECT_EQ(shown.str(), path);
}

TEST(ImageNameTest, NoImageIsEmptyAndEqualToAnEmptyPath) {
  const td::ImageName none, fromEmpty(""), some("sprites/a.svg");
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none, fromEmpty);
  EXPECT_EQ(none, "");
  EXPECT_FALSE(none == some);
  td::ImageName cleared = some;
  cleared = "";
  EXPECT_TRUE(cleared.empty());
  EXPECT_STREQ(cleared.c_str(), "");
}

TEST(ImageNameTest, ThreadsNamingTheSameImagesShareTheirNames) {
  // Paths no other test names, so every thread races to be the first.
  constexpr int kThreads = 4, kPaths = 200;
  // Sized before the threads start: a thread appends to its own inner vector only, so no lock is
  // needed here.
  std::vector<std::vector<const std::string*>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &seen] {
      for (int i = 0; i < kPaths; ++i)
        seen[static_cast<size_t>(t)].push_back(&td::ImageName("race/" + std::to_string(i) + ".svg").str());
    });
  for (auto& th : threads) th.join();
  // The vectors hold pointers, so this compares addresses: 200 equal strings stored twice would
  // fail.
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[static_cast<size_t>(t)], seen[0]) << "thread " << t;
  EXPECT_EQ(*seen[0][7], "race/7.svg");
}

}  // namespace
