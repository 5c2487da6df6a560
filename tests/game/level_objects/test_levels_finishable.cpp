// Both levels can be finished: the cursor carries the character along a route over the hazards, letting
// go at resting places on safe ground until the time-out bar is full again, until the goal takes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level_flow/game_finish_tent.h"
#include "game/level_flow/game_manager.h"
#include "platform/ui/slider.h"
#include "tests/support/game_world.h"

namespace {

struct Waypoint {
  td::Vec2 at;
  bool rest = false;  // let go here until the bar is full again
};

struct Route {
  const char* level;
  std::vector<Waypoint> points;
};

void PrintTo(const Route& r, std::ostream* os) {
  *os << r.level;
}

class Finishable : public ::testing::TestWithParam<Route> {};

TEST_P(Finishable, TheCursorCarriesTheCharacterToTheGoal) {
  gametest::GameWorld w;
  ASSERT_TRUE(w.enterFromMenu(GetParam().level)) << w->failure();
  w.seconds(1);
  const GameManager& gm = w.get<GameManager>("LevelControls/GameManager");
  const td::Slider& bar = *gm._cusorTimeOutSlider;
  auto torso = [&] { return gm._player->findChild("Torso")->transform().position().xy(); };

  size_t next = 0;
  bool resting = false;
  std::string trail;
  for (int frame = 0; frame < 3000 && next < GetParam().points.size(); ++frame) {
    ASSERT_FALSE(w.session().KillPlayer) << "died on the way to waypoint " << next << " at " << torso().x
                                         << ", " << torso().y << "; passed" << trail;
    const Waypoint& p = GetParam().points[next];
    if (resting) {
      if (bar.value() >= bar.maxValue() - 0.05f) resting = false;
    } else if (td::Vec2::distance(torso(), p.at) < (p.rest ? 0.8f : 1.2f)) {
      trail += " " + std::to_string(next);
      if (p.rest) {
        resting = true;
        w.release();
      }
      ++next;
    } else if (bar.value() < 1.1f) {
      FAIL() << "the bar ran out on the way to waypoint " << next << " at " << torso().x << ", " << torso().y;
    } else {
      w.holdAt(p.at);
    }
    w.frames(1);
  }
  w.release();
  w.seconds(3);
  EXPECT_FALSE(w.session().KillPlayer);
  EXPECT_TRUE(w.get<GameFinishTent>("GoalTent").PlayerTriggerEnter) << "the goal never took the character";
}

// Routes over the hazards, by waypoint. A rest is approached low and sideways, so that the character
// lies down on safe ground while the bar fills.
// clang-format off
const Route kLevel1{"Level 1", {
    {{-28, 6}}, {{-23.5f, 5.6f}, true},  // through the first boxes
    {{-21, 9}}, {{-17.5f, 9}},           // up the step, over the cactus
    {{-12, 10}},                         // over the pit, through the coin box
    {{-9, 6.2f}}, {{-7, 5.7f}, true},
    {{-3, 9}}, {{0, 10}},                // through the boxes, over the wall
    {{4, 12.5f}}, {{8.5f, 12.5f}},       // over the rope
    {{9, 6}}, {{9.4f, 4.4f}, true},
    {{12, 8}}, {{18, 9}},                // over both cactuses
    {{21, 11}},                          // over the tower, through the coin box
    {{23.5f, 10.5f}}, {{26, 6}}, {{24.5f, 4.3f}, true},
    {{28, 8}},                           // over the TNT
    {{33, 6}}, {{35, 5.7f}, true},
    {{44, 7}}, {{52, 6.5f}}}};
const Route kLevel2{"Level 2", {
    {{-30, 7}}, {{-28, 7.5f}}, {{-28, 5.8f}, true},  // a rest clear of the lava pit's edge
    {{-26, 9}},
    {{-21.5f, 10}},                      // over the lava, through the coin box
    {{-13, 10}},                         // over the cactus on the steps
    {{-6, 12}}, {{-5, 10.3f}, true},
    {{-5, 12.5f}}, {{3, 12}},            // over the cactus, through the boxes
    {{9, 11}},                           // past the TNT
    {{13.5f, 8}}, {{13.5f, 4.8f}, true},
    {{17.5f, 8}}, {{23, 8.5f}},          // over the tall cactus
    {{27, 12}},                          // over the pond and its lift
    {{34, 8}}, {{33.5f, 5.9f}, true},
    {{33.5f, 12}}, {{40, 12}},           // over the rope
    {{40, 8}}, {{48, 8.5f}},             // over the TNT
    {{51, 7}}, {{52, 5.7f}, true},
    {{56, 6.5f}}}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Levels, Finishable, ::testing::Values(kLevel1, kLevel2),
                         [](const auto& p) { return std::string(p.param.level).replace(5, 1, ""); });

}  // namespace
