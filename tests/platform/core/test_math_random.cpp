#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/random.h"

TEST(Random, SameSeedSameSequenceAndRangesHoldTheirEnds) {
  td::Random a(7), b(7), c(8);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int x = a.range(0, 22);
    EXPECT_EQ(x, b.range(0, 22));
    differs |= x != c.range(0, 22);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 22);
  }
  EXPECT_TRUE(differs);
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(a.range(0, 10));
  EXPECT_EQ(seen.size(), 10u);  // every whole number of the range comes up
  EXPECT_EQ(a.range(5, 5), 5);  // an empty range gives its minimum
  for (int i = 0; i < 1000; ++i) {
    const float f = a.range(-2.0f, 3.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 3.0f);
    EXPECT_NEAR(a.onUnitSphere().length(), 1.0f, 1e-4f);
    EXPECT_LE(a.insideUnitSphere().length(), 1.0f + 1e-6f);
  }
}

TEST(Math, RotationsAboutZAndAHalfTurnAboutY) {
  const td::Quat q = td::Quat::aroundZ(90);
  const td::Vec3 v = q.rotate({1, 0, 0});
  EXPECT_NEAR(v.x, 0, 1e-6);
  EXPECT_NEAR(v.y, 1, 1e-6);
  EXPECT_NEAR(q.angleZ(), 90, 1e-4);
  EXPECT_NEAR(td::Quat::aroundZ(-30).angleZ(), -30, 1e-4);
  const td::Quat flipped = td::Quat::euler(0, 180, 0);
  const td::Vec3 f = flipped.rotate({1, 0, 0});
  EXPECT_NEAR(f.x, -1, 1e-6);  // a vehicle turned about its vertical axis faces the other way
  EXPECT_NEAR(flipped.eulerAngles().y, 180, 1e-3);
  EXPECT_NEAR(td::Vec2(3, 4).normalized().x, 0.6f, 1e-6);
  EXPECT_EQ(td::Vec2().normalized(), td::Vec2());
}

// Simulations are compared bit for bit, so the short way to a turn about z must give what the general
// one gives, signed zeros and all.
TEST(Math, ATurnAboutZIsTheEulerTurnToTheBit) {
  auto bits = [](const td::Quat& q) {
    return std::array<uint32_t, 4>{std::bit_cast<uint32_t>(q.x), std::bit_cast<uint32_t>(q.y),
                                   std::bit_cast<uint32_t>(q.z), std::bit_cast<uint32_t>(q.w)};
  };
  std::vector<float> angles = {
      0.0f,   -0.0f,   90.0f,  -90.0f, 180.0f, -180.0f, 360.0f,  -360.0f,
      1e-30f, -1e-30f, 1e-45f, 72.0f,  1e6f,   -1e6f,   3.4e38f, std::numeric_limits<float>::infinity()};
  td::Random r(3);
  for (int i = 0; i < 20000; ++i) angles.push_back(r.range(-720.0f, 720.0f));
  for (int i = 0; i < 2000; ++i) angles.push_back(std::ldexp(r.range(-1.0f, 1.0f), r.range(-40, 40)));
  for (float a : angles) EXPECT_EQ(bits(td::Quat::aroundZ(a)), bits(td::Quat::euler(0, 0, a))) << a;
}
