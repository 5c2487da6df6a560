// The bubble in level 1: its duration from the save, the pop just before the end, the end's burst and
// log line, the countdown bar (full, draining in game time, reddening, reset for the next use) and the
// joints that stay unbreakable while it is up.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/render/particle_system.h"
#include "power_ups_level.h"

namespace {

using powerups::kBubbleBar;

struct BubbleLevel : powerups::Level {
  /// Presses the bubble button as the player does and runs frames until the bubble is up.
  void raise() {
    cursor().BubbleButton(false);
    for (int i = 0; i < 5 && !bubble().activeSelf(); ++i) w.frames(1);
    ASSERT_TRUE(bubble().activeSelf());
    upAt = w->time().time;
  }
  double since() { return w->time().time - upAt; }
  /// Runs frames until `seconds` after the bubble came up.
  void until(double seconds) {
    while (since() < seconds - 1e-9) w.frames(1);
  }
  double upAt = 0;
};

TEST(Bubble, LastsTheSavedDurationPopsJustBeforeAndEndsWithBurstAndBar) {
  BubbleLevel L;
  L.data().BubbleSliderUpgradeValue = 7;
  L.data().HowManyBubblesLeft = 3;
  L.raise();
  EXPECT_EQ(L.data().HowManyBubblesLeft, 2);
  EXPECT_FLOAT_EQ(L.w.session().HowLongDoYouWantTheBubble, 7);
  EXPECT_TRUE(L.w.session().isBubbleEnabled);
  EXPECT_FLOAT_EQ(L.bar(kBubbleBar).maxValue(), 7);
  EXPECT_NEAR(L.bar(kBubbleBar).value(), 7, 0.05f);
  EXPECT_TRUE(L.barScript(kBubbleBar).enabled());
  EXPECT_TRUE(L.barPart(kBubbleBar, "Fill").activeSelf());

  const float startY = L.torso().transform().position().y;
  L.until(3);
  EXPECT_GT(L.torso().transform().position().y, startY + 0.3f) << "the bubble does not float";
  EXPECT_NEAR(L.bar(kBubbleBar).value(), 4, 0.05f);
  EXPECT_TRUE(L.limbsUnbreakable());

  auto* pop = L.bubble().getComponent<td::AudioSource>();
  L.until(6.93);
  EXPECT_FALSE(pop->isPlaying());
  L.until(6.97);
  EXPECT_TRUE(pop->isPlaying()) << "no pop at 6.95 s";
  EXPECT_FALSE(L.logged("Audio Play"));
  EXPECT_TRUE(L.bubble().activeSelf());
  L.until(6.99);
  EXPECT_LT(L.bar(kBubbleBar).value(), 0.05f) << "the bar is not empty at the end";
  L.until(7.02);
  EXPECT_TRUE(L.logged("Audio Play"));
  EXPECT_FALSE(L.bubble().activeSelf());
  EXPECT_FALSE(L.w.session().isBubbleEnabled);
  EXPECT_TRUE(L.limbsBreakable());
  EXPECT_FALSE(L.barScript(kBubbleBar).enabled());
  EXPECT_FALSE(L.barPart(kBubbleBar, "Fill").activeSelf());
  auto& burst = L.w.get<td::ParticleSystem>("BubbleEnd_particle");
  EXPECT_TRUE(burst.isPlaying());
  EXPECT_NEAR(burst.transform().position().x, L.torso().transform().position().x, 0.3f);
}

TEST(Bubble, ItsBarStandsStillWhilePausedAndComesBackFullAndInItsColour) {
  BubbleLevel L;
  L.data().BubbleSliderUpgradeValue = 5;
  L.data().HowManyBubblesLeft = 3;
  const td::Color normal = L.fill(kBubbleBar).color();
  L.w.get<GameManager>("GameManager").Pause();
  L.cursor().BubbleButton(false);
  L.w.seconds(2);
  EXPECT_FALSE(L.bubble().activeSelf()) << "no physics step runs during a pause";
  L.w.get<GameManager>("GameManager").Resume();
  L.raise();
  L.until(2);
  L.w.get<GameManager>("GameManager").Pause();
  const float held = L.bar(kBubbleBar).value();
  EXPECT_NEAR(held, 3, 0.05f);
  L.w.seconds(3);
  EXPECT_EQ(L.bar(kBubbleBar).value(), held);
  EXPECT_TRUE(L.bubble().activeSelf()) << "the bubble ran out during the pause";
  L.w.get<GameManager>("GameManager").Resume();

  const td::Color reddened = L.fill(kBubbleBar).color();
  EXPECT_GT(reddened.r, normal.r);
  // Each of the 100 steps of the two seconds takes it 0.002 of the way left to red.
  EXPECT_NEAR(reddened.b, normal.b * std::pow(0.998f, 100.0f), 0.004f) << "the fill did not drift to red";
  L.w.seconds(3.2);
  EXPECT_FALSE(L.bubble().activeSelf());
  EXPECT_EQ(L.fill(kBubbleBar).color(), normal);

  L.w.seconds(0.2);
  L.raise();
  EXPECT_NEAR(L.bar(kBubbleBar).value(), 5, 0.05f) << "the second bubble's bar did not start full";
  EXPECT_NEAR(L.fill(kBubbleBar).color().b, normal.b, 0.01f) << "the fill kept the last bubble's red";
}

TEST(Bubble, ReleasingThePointerDuringABubbleKeepsTheJointsUnbreakable) {
  BubbleLevel L;
  L.data().HowManyBubblesLeft = 1;
  L.w.holdAt(L.torso().transform().position().xy() + td::Vec2{0, 3});
  L.w.frames(5);
  L.raise();
  L.w.frames(5);
  L.w.release();
  L.w.frames(2);
  EXPECT_TRUE(L.limbsUnbreakable());
  L.w.seconds(2);
  EXPECT_TRUE(L.limbsUnbreakable());
}

TEST(Bubble, ACharacterRemovedDuringItsBubbleLeavesTheBarHiddenForTheNextOne) {
  BubbleLevel L;
  L.data().HowManyBubblesLeft = 1;
  L.raise();
  L.w.seconds(2);
  L.w->destroy(&L.character());
  L.w.frames(1);
  EXPECT_FALSE(L.w.session().isBubbleEnabled);
  EXPECT_FALSE(L.barScript(kBubbleBar).enabled());
  EXPECT_FALSE(L.barPart(kBubbleBar, "Fill").activeSelf());
  EXPECT_FALSE(L.logged("Audio Play")) << "the removed bubble ended";
}

}  // namespace
