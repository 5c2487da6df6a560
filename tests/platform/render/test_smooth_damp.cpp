/*
 * Holds td::smoothDamp to a double precision reference over a table of cases, then checks what a
 * caller relies on: no overshoot, a speed limit, no change in a paused frame, and vectors that
 * move like the scalar. The velocity is passed by reference and carried from one call to the next,
 * so each value being smoothed needs a velocity of its own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/smooth_damp.h"

namespace {

// The smoothing as the game's camera was tuned with it, written out in double precision.
double reference(double current, double target, double& velocity, double smoothTime, double maxSpeed,
                 double dt) {
  // Keeps omega finite: a smoothing time of 0 gives 2 / 0.0001 = 20000.
  smoothTime = std::max(0.0001, smoothTime);
  const double omega = 2.0 / smoothTime;
  const double x = omega * dt;
  const double e = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
  double change = current - target;
  const double original = target;
  const double maxChange = maxSpeed * smoothTime;
  // The speed limit works by pulling the target nearer. From 0 to 100 with limit 20 and time 0.5,
  // the change of -100 is cut to -10, so this step aims at 10.
  change = std::clamp(change, -maxChange, maxChange);
  target = current - change;
  const double temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  double out = target + (change + temp) * e;
  // Equal answers mean the step passed the target, or never had to leave it, so it snaps there and
  // stops. The division needs a dt above zero, which the table's cases have.
  if ((original - current > 0.0) == (out > original)) {
    out = original;
    velocity = (out - original) / dt;
  }
  return out;
}

struct Case {
  float start, target, smoothTime, maxSpeed, dt;
  int steps;
};
// GoogleTest finds this by its name and the argument's type, and uses it to print the case of a
// failing test.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.start << " to " << c.target << " in " << c.smoothTime << " s, steps of " << c.dt;
}

class SmoothDampTable : public ::testing::TestWithParam<Case> {};

TEST_P(SmoothDampTable, FollowsTheReferenceStepByStep) {
  const Case c = GetParam();
  float cur = c.start, vel = 0;
  double rcur = c.start, rvel = 0;
  for (int i = 0; i < c.steps; ++i) {
    cur = td::smoothDamp(cur, c.target, vel, c.smoothTime, c.maxSpeed, c.dt);
    rcur = reference(rcur, c.target, rvel, c.smoothTime, c.maxSpeed, c.dt);
    // The tolerance grows with the distance: 0.011 for a move of 10, and ten times that for the
    // velocity.
    ASSERT_NEAR(cur, rcur, 1e-3 * (1 + std::abs(c.target - c.start))) << "step " << i;
    ASSERT_NEAR(vel, rvel, 1e-2 * (1 + std::abs(c.target - c.start))) << "step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    TimesAndTargets, SmoothDampTable,
    ::testing::Values(Case{0, 10, 0.15f, td::kNoSpeedLimit, 0.02f, 100},  // the camera's follow
                      Case{5, -3, 0.3f, td::kNoSpeedLimit, 1 / 60.0f, 120},
                      Case{0, 100, 0.5f, 20, 0.02f, 300},                 // held back by the speed limit
                      Case{-2, -2, 0.15f, td::kNoSpeedLimit, 0.02f, 5},   // already there
                      Case{0, 1, 0.0f, td::kNoSpeedLimit, 0.02f, 3},      // no smoothing time at all
                      Case{0, 50, 1.0f, td::kNoSpeedLimit, 0.25f, 40}));  // long frames

TEST(SmoothDamp, ArrivesWithoutOvershootAndRespectsTheSpeedLimit) {
  float cur = 0, vel = 0;
  float prev = cur;
  for (int i = 0; i < 500; ++i) {
    cur = td::smoothDamp(cur, 10, vel, 0.2f, 8, 0.02f);
    EXPECT_LE(cur, 10.0f);
    EXPECT_LE(cur - prev, 8 * 0.02f + 1e-4f) << "step " << i;
    prev = cur;
  }
  EXPECT_NEAR(cur, 10, 1e-3);
}

TEST(SmoothDamp, APausedFrameChangesNothing) {
  float vel = 3;
  EXPECT_EQ(td::smoothDamp(2.0f, 2.0f, vel, 0.15f, td::kNoSpeedLimit, 0), 2.0f);
  EXPECT_EQ(vel, 3);  // no division by the zero frame time
  td::Vec3 v3{1, 2, 0};
  const td::Vec3 p =
      td::smoothDamp(td::Vec3{4, 4, -10}, td::Vec3{4, 4, -10}, v3, 0.15f, td::kNoSpeedLimit, 0);
  EXPECT_EQ(p, (td::Vec3{4, 4, -10}));
  EXPECT_FALSE(std::isnan(v3.x));
}

TEST(SmoothDamp, VectorsMoveLikeTheScalarAlongTheirLine) {
  float s = 0, sv = 0;
  td::Vec2 v{0, 0}, vv{};
  td::Vec3 w{0, 0, -10}, wv{};
  for (int i = 0; i < 60; ++i) {
    s = td::smoothDamp(s, 6, sv, 0.15f, td::kNoSpeedLimit, 0.02f);
    // (3.6, 4.8) has length 6, so the distance along the line matches the scalar's way from 0 to
    // 6.
    v = td::smoothDamp(v, td::Vec2{3.6f, 4.8f}, vv, 0.15f, td::kNoSpeedLimit, 0.02f);
    w = td::smoothDamp(w, td::Vec3{0, 6, -10}, wv, 0.15f, td::kNoSpeedLimit, 0.02f);
    ASSERT_NEAR(v.length(), s, 1e-4);
    ASSERT_NEAR(w.y, s, 1e-4);
    ASSERT_NEAR(w.z, -10, 1e-5);
  }
  // The vector speed limit caps the length of the step, not each axis.
  td::Vec2 fast{}, fv{};
  // The step may be 5 * 0.02 = 0.1 long. Capping each axis on its own would allow 0.141 along the
  // diagonal and fail.
  fast = td::smoothDamp(fast, td::Vec2{100, 100}, fv, 1, 5, 0.02f);
  EXPECT_LE(fast.length(), 5 * 0.02f + 1e-4f);
}

}  // namespace
