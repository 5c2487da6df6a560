/*
 * Feeds pointer, key and touch events to the input service and checks the state it shows after
 * each frame. Events are fed between frames and read after the next world.frame(); pressed and
 * released hold for that one frame. Positions go in with y counted from the top and come out with
 * y counted from the bottom, so the screen size is set before a position is checked.
 */
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/input/input.h"

namespace {

struct Frame {
  bool held, pressed, released;
};

}  // namespace

TEST(Input, PointerStatesFrameByFrameWithTheOriginFlippedToTheBottom) {
  td::World world;
  auto& in = world.service<td::Input>();
  in.setScreenSize({800, 600});
  in.feedPointerDown({100, 50});
  world.frame(0.02);
  EXPECT_TRUE(in.pointerHeld());
  EXPECT_TRUE(in.pointerPressedThisFrame());
  // The height is 600, so y becomes 600 - 50 = 550; x stays as it is.
  EXPECT_EQ(in.pointerPosition(), td::Vec2(100, 550));
  in.feedPointerMove({200, 100});
  world.frame(0.02);
  EXPECT_FALSE(in.pointerPressedThisFrame());
  EXPECT_EQ(in.pointerPosition(), td::Vec2(200, 500));
  in.feedPointerUp();
  world.frame(0.02);
  EXPECT_FALSE(in.pointerHeld());
  EXPECT_TRUE(in.pointerReleasedThisFrame());
  EXPECT_EQ(in.pointerPosition(), td::Vec2(200, 500));  // the last position stays
  world.frame(0.02);
  EXPECT_FALSE(in.pointerReleasedThisFrame());
}

TEST(Input, AQuickTapBetweenTwoFramesIsStillAPressAndARelease) {
  td::World world;
  auto& in = world.service<td::Input>();
  in.feedPointerDown({10, 10});
  in.feedPointerUp();
  world.frame(0.02);
  // Both events fall into one frame, so held is already false. Code that looks at held alone would
  // miss the tap.
  EXPECT_FALSE(in.pointerHeld());
  EXPECT_TRUE(in.pointerPressedThisFrame());
  EXPECT_TRUE(in.pointerReleasedThisFrame());
}

TEST(Input, KeysGoDownForOneFrame) {
  td::World world;
  auto& in = world.service<td::Input>();
  in.feedKey(td::Input::kBack);
  world.frame(0.02);
  EXPECT_TRUE(in.keyDown(27));
  // No release is fed: the key goes up by itself with the next frame.
  world.frame(0.02);
  EXPECT_FALSE(in.keyDown(27));
}

TEST(Input, TouchPhasesAndTheFirstFingerAsThePointer) {
  td::World world;
  auto& in = world.service<td::Input>();
  in.setScreenSize({100, 100});
  in.feedTouch(1, td::TouchPhase::Began, {10, 10});
  world.frame(0.02);
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].phase, td::TouchPhase::Began);
  EXPECT_TRUE(in.pointerHeld());
  EXPECT_EQ(in.pointerPosition(), td::Vec2(10, 90));
  in.feedTouch(2, td::TouchPhase::Began, {50, 50});
  in.feedTouch(1, td::TouchPhase::Moved, {20, 20});
  world.frame(0.02);
  // Finger 2 was fed before finger 1 moved, yet the older finger stays first and the pointer
  // follows it, from (20, 20) to (20, 80).
  ASSERT_EQ(in.touches().size(), 2u);
  EXPECT_EQ(in.touches()[0].phase, td::TouchPhase::Moved);
  EXPECT_EQ(in.touches()[1].phase, td::TouchPhase::Began);
  EXPECT_EQ(in.pointerPosition(), td::Vec2(20, 80));
  world.frame(0.02);
  EXPECT_EQ(in.touches()[0].phase, td::TouchPhase::Stationary);
  in.feedTouch(1, td::TouchPhase::Ended, {20, 20});
  world.frame(0.02);
  // An ended touch stays listed for one frame so that its end can be seen, though the pointer has
  // already passed to the other finger.
  EXPECT_EQ(in.touches()[0].phase, td::TouchPhase::Ended);
  EXPECT_EQ(in.pointerPosition(), td::Vec2(50, 50));  // the second finger is now the first
  world.frame(0.02);
  EXPECT_EQ(in.touches().size(), 1u);
  in.feedTouch(2, td::TouchPhase::Ended, {50, 50});
  world.frame(0.02);
  // No finger is left to take over, so the pointer is released.
  EXPECT_FALSE(in.pointerHeld());
  EXPECT_TRUE(in.pointerReleasedThisFrame());
}
