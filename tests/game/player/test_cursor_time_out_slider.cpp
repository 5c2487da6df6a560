// The cursor time-out bar: drain while held, refill while released, by the saved upgrade tier; the red
// fill below 1 and the "timeout" warning below 1.4.
#include <gtest/gtest.h>

#include "game/player/cursor_time_out_slider.h"
#include "platform/render/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "tests/support/game_world.h"

using gametest::GameWorld;
using nlohmann::json;

namespace {

// Must equal the Fill image's colour in barScene(): the tests compare the two exactly, so change
// both together.
constexpr td::Color kFillColor{1.0f, 0.96f, 0.2f, 1.0f};

// The slider's scene value is 0, so a full bar after the first frame can only come from the bar's
// own start, not from the scene.
json barScene() {
  json bar = json::parse(R"({"name": "TimeOut", "components": [
      {"type": "Slider", "minValue": 0, "maxValue": 5, "value": 0, "fill": "TimeOut/Fill"},
      {"type": "Animator", "controller": "timeout"},
      {"type": "cursorTimeOutSlider"}],
    "children": [{"name": "Background", "components": [{"type": "Image"}]},
                 {"name": "Fill", "components": [{"type": "Image", "color": [1, 0.96, 0.2, 1]}]}]})");
  return json{{"objects", json::array({GameWorld::persistentObject(), bar})}};
}

class TimeOutBar : public ::testing::Test {
 protected:
  /// Loads the bar with the saved tier in place before it starts.
  void start(int tier) {
    // Loading comes first because the scene brings the PersistanceManager whose record is written
    // next. The first frame comes last, since a tier written after it would miss the bar's start.
    w.load(barScene());
    PersistanceManager::Instance(*w)->carData.CursorSliderUpgradeValue = tier;
    w.frames(1);
  }
  td::Slider& slider() { return w.get<td::Slider>("TimeOut"); }
  cursorTimeOutSlider& bar() { return w.get<cursorTimeOutSlider>("TimeOut"); }
  td::Color fill() { return w.get<td::Image>("TimeOut/Fill").color(); }
  bool warning() { return w.get<td::Animator>("TimeOut").GetBool("timeout"); }

  GameWorld w;
};

}  // namespace

TEST(TimeOutBarTiers, EachTierSetsDrainAndRefillAndOthersKeepTheDefaults) {
  struct Case {
    int tier;
    float drain, fill;
    bool known;
  };
  // Odd, too small, too large, zero and negative tiers must return false and leave the defaults,
  // 0.0 and 0.8. Tier 20 also drains 0.0, so only its refill and return value tell it from a
  // rejected tier.
  const Case cases[] = {{8, 1.0f, 0.0f, true},   {10, 0.9f, 0.5f, true}, {12, 0.8f, 1.0f, true},
                        {14, 0.7f, 1.4f, true},  {16, 0.6f, 1.9f, true}, {18, 0.5f, 2.2f, true},
                        {20, 0.0f, 2.5f, true},  {9, 0.0f, 0.8f, false}, {7, 0.0f, 0.8f, false},
                        {22, 0.0f, 0.8f, false}, {0, 0.0f, 0.8f, false}, {-8, 0.0f, 0.8f, false}};
  for (const Case& c : cases) {
    // A new bar for each case, so that a rejected tier shows the defaults and not the previous
    // case's rates.
    cursorTimeOutSlider bar;
    EXPECT_EQ(bar.ApplyUpgrade(c.tier), c.known) << c.tier;
    EXPECT_FLOAT_EQ(bar.HowMuchSubtraction, c.drain) << c.tier;
    EXPECT_FLOAT_EQ(bar.fillSpeed, c.fill) << c.tier;
  }
}

TEST_F(TimeOutBar, StartsFullWithTheSavedTierAndTheFillsColour) {
  start(14);
  EXPECT_FLOAT_EQ(slider().value(), 5.0f);
  EXPECT_FLOAT_EQ(bar().HowMuchSubtraction, 0.7f);
  EXPECT_FLOAT_EQ(bar().fillSpeed, 1.4f);
  EXPECT_EQ(bar()._previousCol, kFillColor);
}

TEST_F(TimeOutBar, TierEightLosesThreeInThreeSecondsHeldAndGetsThemBackReleased) {
  start(8);
  w.press();
  w.seconds(3);
  // 150 frames of 0.02 s at 1.0 per second take 3 from 5. The tolerance absorbs the rounding of
  // that many float steps.
  EXPECT_NEAR(slider().value(), 2.0f, 1e-3);
  w.release();
  w.seconds(3);
  // Tier 8 has a fillSpeed of 0, yet 3 comes back in 3 seconds: the expected numbers fit a refill
  // of HowMuchSubtraction + fillSpeed per second, here 1.0 + 0.0.
  EXPECT_NEAR(slider().value(), 5.0f, 1e-3);
  // Refilling past the maximum is held at the maximum.
  w.seconds(1);
  EXPECT_FLOAT_EQ(slider().value(), 5.0f);
}

TEST_F(TimeOutBar, HeldLongEnoughItStopsAtTheMinimumAndTurnsRed) {
  start(8);
  w.press();
  // Six seconds at 1.0 per second would take 6 from a bar of 5, so the value has to stop at 0.
  w.seconds(6);
  EXPECT_FLOAT_EQ(slider().value(), 0.0f);
  EXPECT_EQ(fill(), td::Color::red());
  EXPECT_TRUE(warning());
  // The level's warning animation pulses the bar.
  EXPECT_EQ(w.get<td::Animator>("TimeOut").currentState(), "Warn");
  EXPECT_FALSE(w->log().contains("Animator on"));
}

TEST_F(TimeOutBar, TopTierNeverDrains) {
  start(20);
  w.press();
  w.seconds(30);
  EXPECT_FLOAT_EQ(slider().value(), 5.0f);
}

TEST_F(TimeOutBar, AnOddTierKeepsTheDefaults) {
  start(9);
  w.press();
  w.seconds(2);
  EXPECT_FLOAT_EQ(slider().value(), 5.0f);
  // Lowered by hand because the default drain of 0 left the bar full. One second of refill at 0.0
  // + 0.8 then gives 2.8.
  slider().setValue(2);
  w.release();
  w.seconds(1);
  EXPECT_NEAR(slider().value(), 2.8f, 1e-3);
}

TEST_F(TimeOutBar, NeitherDrainsNorRefillsWhilePaused) {
  start(8);
  w.press();
  w.seconds(1);
  // About 4 after one second held, which leaves room to move both ways, so a paused drain or
  // refill would show.
  const float before = slider().value();
  w->setTimeScale(0);
  w.seconds(2);
  EXPECT_FLOAT_EQ(slider().value(), before);
  w.release();
  w.seconds(2);
  EXPECT_FLOAT_EQ(slider().value(), before);
}

TEST_F(TimeOutBar, RedBelowOneAndTheWarningBelowOnePointFour) {
  start(20);  // held, the top tier keeps the value where the test puts it
  w.press();
  struct Case {
    float value;
    bool red, warn;
  };
  // Both limits are strict: exactly 1.4 gives no warning and exactly 1.0 is not yet red. The
  // closing 1.5 follows 0.0 to prove that the colour and the flag go back.
  const Case cases[] = {{2.0f, false, false}, {1.4f, false, false},  {1.3999f, false, true},
                        {1.0f, false, true},  {0.9999f, true, true}, {0.0f, true, true},
                        {1.5f, false, false}};
  for (const Case& c : cases) {
    slider().setValue(c.value);
    w.frames(1);
    EXPECT_EQ(fill(), c.red ? td::Color::red() : kFillColor) << c.value;
    EXPECT_EQ(warning(), c.warn) << c.value;
  }
  // One more frame after the flag dropped, for the animator to be back in Normal.
  w.frames(1);
  EXPECT_EQ(w.get<td::Animator>("TimeOut").currentState(), "Normal");
}
