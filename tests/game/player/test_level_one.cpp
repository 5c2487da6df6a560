// Level 1 and character 0 as they ship: the level loads from the build list after the menu, the
// character lands whole, the cursor drags it at the character's speed, and a pit ends in the kill zone.
// What falls and pulls break is in test_ragdoll_tuning.cpp.
#include <gtest/gtest.h>

#include <string>

#include "game/level_flow/game_manager.h"
#include "game/player/joint_break.h"
#include "tests/support/game_world.h"

namespace {

class LevelOne : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.enterFromMenu("Level 1")) << w->failure();
    ASSERT_EQ(w->activeSceneIndex(), 3);
  }
  td::Object& character() { return *w.get<GameManager>("GameManager")._player; }
  td::Vec2 torso() { return character().findChild("Torso")->transform().position().xy(); }
  std::string detached() { return gametest::GameWorld::detached(character()); }

  gametest::GameWorld w;
};

TEST_F(LevelOne, TheCharacterLandsWhole) {
  w.seconds(3);
  EXPECT_FALSE(w.session().KillPlayer);
  EXPECT_EQ(detached(), "");
  EXPECT_NEAR(torso().x, -35, 0.5);
  EXPECT_GT(torso().y, 4.5) << "the character fell through the start";
  EXPECT_EQ(character().childCount(), 6u);
}

TEST_F(LevelOne, HoldingFarRightDragsTheTorsoAtAboutSixUnitsPerSecond) {
  w.seconds(1);
  // The pointer near the right edge of the screen, a little above the torso.
  w.holdAt(torso() + td::Vec2{8, 0.5f});
  w.frames(2);
  const td::Vec2 p0 = torso();
  w.seconds(1);
  const float speed = torso().x - p0.x;
  EXPECT_GT(speed, 5.4f);
  EXPECT_LT(speed, 6.2f);
  EXPECT_EQ(detached(), "") << "a joint broke while dragged";
}

TEST_F(LevelOne, APitEndsInTheKillZone) {
  w.seconds(1);
  // Over the gap after the step.
  character().transform().setPosition(character().transform().position() + td::Vec3{-12 - torso().x, 0, 0});
  w.seconds(4);
  EXPECT_TRUE(w.session().KillPlayer);
}

}  // namespace
