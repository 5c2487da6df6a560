// Destructibles: which touch breaks a box, a cactus or a rope and which one kills, the debris and the
// coins they leave, a restarted level, several parts landing at once, the main menu's press, and the
// rope's chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/level_objects/objects_scene.h"

namespace {

using nlohmann::json;
using objects::Scene;
using objects::toucher;

// Coins on the counter before anything is collected. Each collected coin adds 2, so (coins -
// kStart) / 2 is the number picked up.
constexpr int kStart = 1000;

// One kind of obstacle met by one tag. Breaking and killing are independent: a box that is also a
// rope does both.
struct Rule {
  const char* what;
  json flags;
  const char* tag;
  bool breaks;
  bool kills;
  float debrisScale;  // of the debris left when it breaks
};

// GoogleTest finds this overload by argument-dependent lookup and names the case in failure
// messages instead of dumping its bytes.
void PrintTo(const Rule& r, std::ostream* os) {
  *os << r.what;
}

// Scaled and turned, so that the debris shows whose scale and turn it took.
json obstacle(const json& flags) {
  json d = {{"type", "DestructableObjects"}, {"_BoxDestroy", "box_debris"}, {"_coinPrefab", "coin"}};
  // Merged last, so a case's flags are added to the defaults and would replace one with the same
  // key.
  d.update(flags);
  return {{"name", "Obstacle"},
          {"position", {0, 0}},
          {"rotation", 30},
          {"scale", 1.5},
          {"components", {{{"type", "BoxCollider2D"}}, d}}};
}

json falling(const std::string& tag, td::Vec2 at) {
  json t = toucher("Hitter", tag, at);
  // Relies on the toucher's first component being the one that takes a velocity.
  t["components"][0]["velocity"] = {0, -5};
  return t;
}

class DestructibleRules : public ::testing::TestWithParam<Rule> {};

TEST_P(DestructibleRules, EachKindBreaksOrKillsOnlyForItsTag) {
  const Rule r = GetParam();
  Scene s(json::array({obstacle(r.flags), falling(r.tag, {0, 2})}));
  // At 5 units a second or faster the hitter covers the 2 units to the obstacle's centre within
  // 0.4 seconds, so contact falls inside this half second.
  s.w.seconds(0.5);
  EXPECT_EQ(s.count("Obstacle"), r.breaks ? 0 : 1);
  EXPECT_EQ(s.w.session().KillPlayer, r.kills);
  ASSERT_EQ(s.count("BoxDebris"), r.breaks ? 1 : 0);
  // Released coins stay put without a torso; one may land on a character's part and be collected.
  EXPECT_EQ(s.count("Coin") + (s.coins() - kStart) / 2, r.breaks ? 7 : 0);
  // Without a break there is no debris to look up below.
  if (!r.breaks) return;
  const td::Transform& debris = s.w.obj("BoxDebris").transform();
  // The obstacle is scaled by 1.5. Debris of a box stays at scale 1 while debris of a cactus takes
  // the 1.5; both take the 30 degree turn.
  EXPECT_EQ(debris.localScale(), (td::Vec3{r.debrisScale, r.debrisScale, 1}));
  EXPECT_NEAR(debris.angleZ(), 30, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DestructibleRules,
    ::testing::Values(
        Rule{"ABoxUnderTheCharacter", {{"isBox", true}}, "Player", true, false, 1},
        Rule{"ABoxUnderTheCar", {{"isBox", true}}, "car", false, false, 0},
        Rule{"ABoxUnderAnythingElse", {{"isBox", true}}, "Untagged", false, false, 0},
        Rule{"ACactusUnderTheCharacter", {{"isCactus", true}}, "Player", false, true, 0},
        Rule{"ACactusUnderTheCar", {{"isCactus", true}}, "car", true, false, 1.5f},
        Rule{"ARopeUnderTheCharacter", {{"isRope", true}}, "Player", false, true, 0},
        Rule{"ARopeUnderTheCar", {{"isRope", true}}, "car", false, false, 0},
        Rule{"ADeadlyBoxUnderTheCharacter", {{"isBox", true}, {"isRope", true}}, "Player", true, true, 1}),
    [](const auto& p) { return std::string(p.param.what); });

// One unit thick and centred at -0.5, so its upper face lies at y = 0.
json ground() {
  return {{"name", "Ground"},
          {"position", {0, -0.5}},
          {"components", {{{"type", "BoxCollider2D"}, {"size", {20, 1}}}}}};
}

TEST(DestructibleBox, PartsLandingOnItInOneStepBreakItOnce) {
  json parts = json::array({ground()});
  // Same height and same speed for all three, so they reach the box in the same physics step. Each
  // contact could break it, yet only one debris and seven coins may result, not three sets.
  for (float x : {-0.32f, 0.0f, 0.32f}) parts.push_back(falling("Player", {x, 1.4f}));
  Scene s(parts);
  s.place("box", {0, 0.5f, 0});
  s.w.seconds(0.5);
  EXPECT_EQ(s.count("Box"), 0);
  EXPECT_EQ(s.count("BoxDebris"), 1);
  EXPECT_EQ(s.count("Coin") + (s.coins() - kStart) / 2, 7);
}

// The expected coins with and without the persistent object, while the session asks for the coins
// to be zeroed in both runs.
struct Restart {
  const char* what;
  bool persistent;
  int coins;
};

void PrintTo(const Restart& r, std::ostream* os) {
  *os << r.what;
}

class DestructibleRestart : public ::testing::TestWithParam<Restart> {};

TEST_P(DestructibleRestart, ARestartedLevelStillBreaksButReleasesNoCoins) {
  Scene s(json::array({ground(), falling("Player", {0, 1.4f})}), GetParam().persistent);
  // Set before the box is placed, so the box finds the flag in place however early it reads it.
  s.w.session().MakeCoinsZero = true;
  s.place("box", {0, 0.5f, 0});
  s.w.seconds(0.5);
  EXPECT_EQ(s.count("Box"), 0);
  EXPECT_EQ(s.count("BoxDebris"), 1);
  int collected = 0;
  // The counter is consulted only in the run with the persistent object. In the other run all
  // seven coins must still be in the scene as objects.
  if (GetParam().persistent) collected = (s.coins() - kStart) / 2;
  EXPECT_EQ(s.count("Coin") + collected, GetParam().coins);
}

INSTANTIATE_TEST_SUITE_P(Runs, DestructibleRestart,
                         ::testing::Values(Restart{"WithThePersistentObject", true, 0},
                                           Restart{"WithoutItNothingWasRestarted", false, 7}),
                         [](const auto& p) { return std::string(p.param.what); });

TEST(DestructibleMenu, AMenuDecorationBurstsWhenPressedWithoutCoinsAndALevelObjectIgnoresPresses) {
  // The same cactus is pressed both times and only its MainMenu flag differs, so the flag alone
  // must decide whether it bursts.
  for (bool menu : {true, false}) {
    Scene s(json::array({{{"name", "Main Camera"},
                          {"tag", "MainCamera"},
                          {"position", {0, 0, -10}},
                          {"components", {{{"type", "Camera"}, {"size", 5}}}}},
                         {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}},
                         obstacle({{"isCactus", true}, {"MainMenu", menu}})}));
    s.w.frames(1);
    // The camera is centred on the origin, where the obstacle stands. A frame runs between press
    // and release so that the game sees each of them separately.
    s.w.press({960, 540});
    s.w.frames(1);
    s.w.release();
    s.w.frames(1);
    EXPECT_EQ(s.count("Obstacle"), menu ? 0 : 1) << "MainMenu " << menu;
    ASSERT_EQ(s.count("BoxDebris"), menu ? 1 : 0) << "MainMenu " << menu;
    // The obstacle does name a coin prefab, so a burst in the menu has to hold the coins back
    // itself.
    EXPECT_EQ(s.count("Coin"), 0);
    if (menu) {
      EXPECT_EQ(s.w.obj("BoxDebris").transform().localScale(), (td::Vec3{1.5f, 1.5f, 1}));
    }
  }
}

TEST(RopeTemplate, HangsAsAChainBelowItsAnchorAndSwaysWhenPushed) {
  objects::Scene s;
  td::Object& rope = s.place("rope", {0, 10, 0});
  std::vector<td::Object*> segments;
  // Each segment is a child of the one above, so the walk goes one level deeper each time and
  // collects them from top to bottom. The last entry is the free end.
  for (td::Object* o = rope.findChild("Rope"); o; o = o->findChild("Rope")) segments.push_back(o);
  ASSERT_EQ(segments.size(), 8u);
  s.w.seconds(4);
  // The anchor's height. After each segment it becomes that segment's lower end, so a gap at any
  // joint shows up at that joint.
  td::Vec2 top{0, 10};
  for (td::Object* seg : segments) {
    // Each segment hangs from the lower end of the one above it.
    const td::Vec2 upper = seg->transform().transformPoint({0, 0.25f, 0}).xy();
    EXPECT_LT(td::Vec2::distance(upper, top), 0.05f) << seg->path();
    top = seg->transform().transformPoint({0, -0.25f, 0}).xy();
  }
  // Eight segments of 0.5 units reach 4 units down from 10. A rope that was bent or bunched up
  // would end higher.
  EXPECT_NEAR(top.y, 6, 0.3f) << "the rope does not hang straight down";

  td::Rigidbody2D& bottom = *segments.back()->getComponent<td::Rigidbody2D>();
  bottom.setVelocity({4, 0});
  // Both start at the anchor's x, so they record how far the free end strays to either side of it.
  float least = 0, most = 0;
  for (int i = 0; i < 150; ++i) {
    s.w.frames(1);
    least = std::min(least, segments.back()->transform().position().x);
    most = std::max(most, segments.back()->transform().position().x);
  }
  EXPECT_GT(most, 0.5f);
  EXPECT_LT(least, -0.3f) << "the rope did not swing back";
}

}  // namespace
