// Level 1 as shipped: a press that begins on an interface control is the control's for as long as it
// is held (no pull, no drain, no cursor line), and a press that begins on the level stays a pull when
// it passes over a control.
#include <gtest/gtest.h>

#include <string>

#include "game/level_flow/game_manager.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/slider.h"
#include "tests/support/game_world.h"

namespace {

class InterfacePresses : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.enterFromMenu("Level 1")) << w->failure();
    w.seconds(3);  // landed, the hint gone
  }
  td::Vec2 torso() {
    return w.get<GameManager>("GameManager")._player->findChild("Torso")->transform().position().xy();
  }
  /// The centre of an interface object on screen, in the top-left pixels that input is fed in.
  td::Vec2 onScreen(const std::string& path) { return w.screenOf(w.obj(path)); }
  td::Vec2 aboveTheTorso() { return w.screenOf(torso() + td::Vec2{0, 3}); }
  float bar() { return w.get<td::Slider>("LevelControls/HudCanvas/HUD/TimeOutBar").value(); }
  bool lineShown() { return w.get<td::LineRenderer>("CursorLine").enabled(); }

  gametest::GameWorld w;
};

TEST_F(InterfacePresses, HoldingAPowerUpButtonNeitherPullsNorDrains) {
  for (const char* button :
       {"LevelControls/HudCanvas/HUD/CarButton", "LevelControls/HudCanvas/HUD/BubbleButton"}) {
    SCOPED_TRACE(button);
    const td::Vec2 start = torso();
    const float full = bar();
    w.press(onScreen(button));
    w.seconds(1);
    EXPECT_NEAR(torso().x, start.x, 0.05f) << "the press on the button pulled the doll";
    EXPECT_NEAR(torso().y, start.y, 0.05f);
    EXPECT_EQ(bar(), full) << "the press on the button drained the bar";
    EXPECT_FALSE(lineShown());
    // Moving off the button while held does not make it a pull either.
    w.input().feedPointerMove(aboveTheTorso());
    w.seconds(0.5);
    EXPECT_NEAR(torso().y, start.y, 0.05f);
    w.release();
    w.seconds(1);
    EXPECT_FALSE(w.session().KillPlayer);
  }
}

TEST_F(InterfacePresses, APullThatPassesOverAButtonGoesOn) {
  const float restY = torso().y;
  w.press(aboveTheTorso());
  w.frames(5);
  EXPECT_TRUE(lineShown());
  w.input().feedPointerMove(onScreen("LevelControls/HudCanvas/HUD/PauseButton"));
  w.frames(10);
  EXPECT_TRUE(lineShown()) << "the pull ended over the button";
  EXPECT_LT(bar(), 6.0f);
  EXPECT_GT(torso().y, restY + 0.5f);
  w.release();
  w.frames(2);
  EXPECT_FALSE(w.session().GameIsPaused) << "a pull released over the pause button paused the game";
}

}  // namespace
