// The power-up buttons of level 1 tapped from an input script, as a headless run does: one bubble
// spent and its end logged after the saved duration; the selected vehicle brought in left of the torso.
#include <gtest/gtest.h>

#include "power_ups_level.h"

namespace {

/// Taps `target` in the next frame of the world (a script counts the frames of the whole run).
td::HeadlessResult tap(gametest::GameWorld& w, const std::string& target, long long frames) {
  return w.runScript("at " + std::to_string(w->time().frameCount + 1) + " tap " + target + "\n", frames,
                     "taps.txt");
}

TEST(PowerUpTaps, ATapOnTheBubbleButtonSpendsOneAndItEndsAfterTheSavedDuration) {
  powerups::Level L;
  L.data().BubbleSliderUpgradeValue = 7;
  L.data().HowManyBubblesLeft = 4;
  ASSERT_TRUE(tap(L.w, "BubbleButton", 3).ok);
  ASSERT_TRUE(L.bubble().activeSelf());
  EXPECT_EQ(L.data().HowManyBubblesLeft, 3);
  const double up = L.w->time().time;
  while (!L.logged("Audio Play") && L.w->time().time - up < 8) L.w.frames(1);
  EXPECT_NEAR(L.w->time().time - up, 7, 0.05);
}

TEST(PowerUpTaps, ATapOnTheCarButtonBringsTheSelectedVehicle) {
  powerups::Level L;
  L.data().HowManyCarsLeft = 2;
  L.cursor().CarPrefabIndex = 3;
  const float torsoX = L.torso().transform().position().x;
  ASSERT_TRUE(tap(L.w, "LevelControls/HudCanvas/HUD/CarButton", 2).ok);
  td::Object* car = L.w->find("Car_3");
  ASSERT_NE(car, nullptr);
  EXPECT_NEAR(car->transform().position().x, torsoX - 10, 0.01f);
  EXPECT_EQ(L.data().HowManyCarsLeft, 1);
}

}  // namespace
