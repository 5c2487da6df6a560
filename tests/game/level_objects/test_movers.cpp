// Movers: propeller and rocket holders going back and forth, spinning blades, a loose body's one jump,
// and the level controller binding every holder to each new character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "game/level_objects/add_force_at_random_dir.h"
#include "game/level_objects/propellor.h"
#include "game/level_objects/propellor_holder.h"
#include "platform/physics/rigidbody_2d.h"
#include "tests/support/ragdoll_level.h"

using gametest::GameWorld;
using nlohmann::json;

namespace {

constexpr float kFrame = static_cast<float>(gametest::kFrame);

struct HolderSetup {
  float speed = 4, duration = 0.5f, factor = 1;
  bool rightToLeft = false, rocket = false;
  float startDistance = 0;
  float angle = 0;  // the holder's own rotation
};

json holder(const std::string& name, const HolderSetup& s, td::Vec2 at = {0, 0}) {
  return {{"name", name},
          {"position", {at.x, at.y}},
          {"rotation", s.angle},
          {"components",
           {{{"type", "propellorHolder"},
             {"Speed", s.speed},
             {"Duration", s.duration},
             {"decreaseFactor", s.factor},
             {"isRightToLeft", s.rightToLeft},
             {"isRocket", s.rocket},
             {"HowMuchDistancBetweenPlayerAndRocket", s.startDistance}}}}};
}

/// A holder and, unless `withPlayer` is false, the character's watched body: the object that carries
/// FaceChangeCollsion, which the holder finds when it starts.
struct Movers {
  explicit Movers(const HolderSetup& s, td::Vec2 player = {30, 0}, bool withPlayer = true) {
    json objects = json::array({holder("Holder", s)});
    if (withPlayer)
      objects.push_back({{"name", "Torso"},
                         {"position", {player.x, player.y}},
                         {"components", {{{"type", "FaceChangeCollsion"}}}}});
    w.load({{"objects", objects}});
    w.frames(1);
  }
  propellorHolder& h() { return w.get<propellorHolder>("Holder"); }
  td::Vec2 at() { return w.obj("Holder").transform().position().xy(); }
  void movePlayerTo(td::Vec2 p) { w.obj("Torso").transform().setPosition({p.x, p.y, 0}); }
  GameWorld w;
};

}  // namespace

TEST(Holder, FindsTheCharacterAndRemembersItsPhaseLength) {
  Movers m({.duration = 0.75f, .rocket = true});
  EXPECT_EQ(m.h()._player.get(), &m.w.obj("Torso"));
  EXPECT_FLOAT_EQ(m.h().PreviousDuration, 0.75f);
  EXPECT_FALSE(m.h().StartWorking) << "a rocket starts out waiting";
}

struct Stroke {
  const char* what;
  HolderSetup setup;
  td::Vec2 firstWay;  // unit direction of the first phase, in the world
};

class HolderStroke : public ::testing::TestWithParam<Stroke> {};

TEST_P(HolderStroke, GoesOneWayForDurationOverFactorThenBackOverSpeedTimesThatStroke) {
  const Stroke c = GetParam();
  Movers m(c.setup);
  const float phase = c.setup.duration / c.setup.factor;
  const float stroke = c.setup.speed * phase;
  // Whole frames round each turn: about a frame's travel per turn, gathering over the cycles.
  auto slack = [&](int cycle) { return c.setup.speed * kFrame * (2.0f + 3.0f * static_cast<float>(cycle)); };
  // One frame has run already; measure along the first direction from where the holder began.
  auto along = [&] { return td::Vec2::dot(m.at(), c.firstWay); };
  auto across = [&] { return std::abs(c.firstWay.x * m.at().y - c.firstWay.y * m.at().x); };
  for (int cycle = 0; cycle < 3; ++cycle) {
    m.w.seconds(phase - kFrame);
    EXPECT_NEAR(along(), stroke, slack(cycle)) << "cycle " << cycle << ": out";
    m.w.seconds(phase);
    EXPECT_NEAR(along(), 0, slack(cycle)) << "cycle " << cycle << ": back";
    m.w.frames(1);
  }
  EXPECT_LT(across(), 1e-3f) << "it left its axis";
}

INSTANTIATE_TEST_SUITE_P(
    Phases, HolderStroke,
    ::testing::Values(Stroke{"Upward", {}, {0, 1}}, Stroke{"Leftward", {.rightToLeft = true}, {-1, 0}},
                      Stroke{"FastTurns", {.speed = 3, .duration = 0.6f, .factor = 2}, {0, 1}},
                      Stroke{"TurnedHolderUsesItsOwnAxes", {.angle = 90}, {-1, 0}},
                      Stroke{"TurnedLeftward", {.rightToLeft = true, .angle = 90}, {0, -1}}),
    [](const auto& p) { return std::string(p.param.what); });

TEST(Holder, AFactorOfZeroNeverTurns) {
  Movers m({.speed = 2, .duration = 0.5f, .factor = 0});
  m.w.seconds(5);
  EXPECT_NEAR(m.at().y, 2 * (5 + kFrame), 0.05f);
  EXPECT_FLOAT_EQ(m.h().Duration, 0.5f);
}

struct Start {
  const char* what;
  bool rocket;
  float startDistance;
  float playerDx;  // horizontal distance of the watched body; NAN: no character at all
  bool moves;
};

class HolderStart : public ::testing::TestWithParam<Start> {};

TEST_P(HolderStart, ARocketWaitsForTheCharacterToComeNear) {
  const Start c = GetParam();
  const bool withPlayer = !std::isnan(c.playerDx);
  // The character stands well above: only the horizontal distance counts.
  Movers m({.rocket = c.rocket, .startDistance = c.startDistance}, {withPlayer ? c.playerDx : 0, 50},
           withPlayer);
  m.w.seconds(1);
  EXPECT_EQ(m.at() != td::Vec2(0, 0), c.moves);
  EXPECT_EQ(m.h().StartWorking, c.moves);
}

INSTANTIATE_TEST_SUITE_P(Distances, HolderStart,
                         ::testing::Values(Start{"RocketFarAway", true, 8, 20, false},
                                           Start{"RocketJustOutOfReach", true, 8, 8, false},
                                           Start{"RocketWithinReach", true, 8, 7.5f, true},
                                           Start{"RocketOnTheLeft", true, 8, -7.5f, true},
                                           Start{"RocketWithDistanceZero", true, 0, 0, false},
                                           Start{"RocketWithoutCharacter", true, 8, NAN, false},
                                           Start{"PlainHolderFarAway", false, 0, 20, true},
                                           Start{"PlainHolderWithoutCharacter", false, 8, NAN, true}),
                         [](const auto& p) { return std::string(p.param.what); });

TEST(Holder, ARocketOnceStartedKeepsGoingWhenTheCharacterLeaves) {
  Movers m({.rocket = true, .startDistance = 8}, {20, 0});
  m.w.seconds(1);
  ASSERT_EQ(m.at(), td::Vec2(0, 0));
  m.movePlayerTo({3, 0});
  m.w.frames(1);
  EXPECT_TRUE(m.h().StartWorking);
  m.movePlayerTo({200, 0});
  const td::Vec2 before = m.at();
  m.w.seconds(0.2);
  EXPECT_GT(m.at().y, before.y);
  // Its stroke starts where it waited.
  float top = 0;
  for (int i = 0; i < 30; ++i) {
    m.w.frames(1);
    top = std::max(top, m.at().y);
  }
  EXPECT_NEAR(top, 2, 0.1f);
}

TEST(Holder, StandsStillWhilePaused) {
  Movers m({});
  m.w.seconds(0.2);
  const td::Vec2 before = m.at();
  m.w->setTimeScale(0);
  m.w.seconds(1);
  EXPECT_EQ(m.at(), before);
}

TEST(Propeller, SpinsAboutItsUprightAxisBySpeedTimesFrameTime) {
  GameWorld w;
  w.load(json::parse(R"({"objects": [{"name": "Blades", "rotation": 30,
      "components": [{"type": "Propellor", "speed": 90}]}]})"));
  w.frames(1);
  td::Transform& t = w.obj("Blades").transform();
  const td::Vec3 up = t.rotation().rotate({0, 1, 0});
  w.seconds(1 - kFrame);  // 50 frames of 1.8 degrees
  // A quarter turn: the blade is seen edge-on, its upright axis where it was.
  EXPECT_NEAR(t.rotation().rotate({1, 0, 0}).xy().length(), 0, 1e-3f);
  const td::Vec3 upNow = t.rotation().rotate({0, 1, 0});
  EXPECT_NEAR(upNow.x, up.x, 1e-4f);
  EXPECT_NEAR(upNow.y, up.y, 1e-4f);
  // Half a turn: the flat blade again, mirrored.
  w.seconds(1);
  const td::Vec3 side = t.rotation().rotate({1, 0, 0});
  EXPECT_NEAR(side.x, -std::cos(30 * td::kDeg2Rad), 1e-3f);
  EXPECT_NEAR(side.y, -std::sin(30 * td::kDeg2Rad), 1e-3f);
  // A new speed, then a slower clock, take effect at once: a quarter turn back to edge-on, then at half
  // the frame time another quarter back, to the start.
  w.get<Propellor>("Blades").speed = -45;
  w.seconds(2);
  EXPECT_NEAR(t.rotation().rotate({1, 0, 0}).xy().length(), 0, 1e-3f);
  w->setTimeScale(0.5);
  w.seconds(4);
  const td::Vec3 start = t.rotation().rotate({1, 0, 0});
  EXPECT_NEAR(start.x, std::cos(30 * td::kDeg2Rad), 1e-3f);
  EXPECT_NEAR(start.y, std::sin(30 * td::kDeg2Rad), 1e-3f);
}

TEST(LooseBody, JumpsOnceUpToARandomSideWithASmallTilt) {
  // Many loose bodies in one world: every start draws its own side and tilt.
  json objects = json::array();
  constexpr int kBodies = 80;
  for (int i = 0; i < kBodies; ++i)
    objects.push_back({{"name", "Box" + std::to_string(i)},
                       {"position", {i * 10, 0}},  // apart enough never to meet
                       {"components",
                        {{{"type", "Rigidbody2D"}, {"mass", 2}, {"gravityScale", 0}},
                         {{"type", "BoxCollider2D"}, {"size", {1, 1}}},
                         {{"type", "AddForceAtRandomDir"}}}}});
  GameWorld w;
  w.load({{"objects", objects}});
  w.frames(1);
  int left = 0;
  std::set<int> tilts;
  const td::Vec2 unit = AddForceAtRandomDir::kUpRight.normalized();
  for (int i = 0; i < kBodies; ++i) {
    td::Object& box = w.obj("Box" + std::to_string(i));
    const td::Vec2 v = box.getComponent<td::Rigidbody2D>()->velocity();
    // An impulse of 10 on 2 kg: 5 units per second, 20 up to 5 aside.
    EXPECT_NEAR(v.y, unit.y * 5, 1e-3f);
    EXPECT_NEAR(std::abs(v.x), unit.x * 5, 1e-3f);
    left += v.x < 0;
    const float tilt = box.transform().angleZ();
    const float k = tilt / kFrame;
    EXPECT_GE(k, -1e-3f);
    EXPECT_LT(k, 359.01f);
    EXPECT_NEAR(k, std::round(k), 0.02f) << "the tilt is frame time times a whole number of degrees";
    tilts.insert(static_cast<int>(std::round(k)));
  }
  EXPECT_GT(left, kBodies / 4);
  EXPECT_LT(left, kBodies * 3 / 4);
  EXPECT_GT(tilts.size(), 40u);
  // Nothing more pushes them afterwards.
  const td::Vec2 v0 = w.get<td::Rigidbody2D>("Box0").velocity();
  w.seconds(1);
  EXPECT_EQ(w.get<td::Rigidbody2D>("Box0").velocity(), v0);
}

namespace {

json levelWithHolders() {
  json scene = ragdoll::level();
  scene["objects"].push_back(holder("Propeller", {}, {10, 3}));
  scene["objects"].push_back(holder("Rocket", {.rocket = true, .startDistance = 8}, {-20, 3}));
  json pair = holder("Pair", {}, {30, 3});
  const json second = pair["components"][0];
  pair["components"].push_back(second);
  scene["objects"].push_back(pair);
  return scene;
}

std::vector<propellorHolder*> holders(ragdoll::Level& L) {
  return L.w->findObjectsOfType<propellorHolder>();
}

}  // namespace

TEST(HolderBinding, EverySpawnBindsEveryHolderToTheFirstPartOfTheNewCharacter) {
  ragdoll::Level L({}, false);
  L.load(levelWithHolders());
  ASSERT_EQ(holders(L).size(), 4u);
  EXPECT_EQ(L.gm()._propellors.size(), 4u);
  for (propellorHolder* h : holders(L))
    EXPECT_EQ(h->_player.get(), L.character().child(0)) << h->object().name();
  // The test character carries no FaceChangeCollsion: starting keeps the body the spawn bound.
  L.settle();
  for (propellorHolder* h : holders(L)) EXPECT_EQ(h->_player.get(), &L.part("Torso")) << h->object().name();

  L.w.session().KillPlayer = true;
  L.w.frames(1);
  td::Handle<td::Object> old(&L.character());
  L.gm().ContinueButton();
  ASSERT_FALSE(old);
  for (propellorHolder* h : holders(L))
    EXPECT_EQ(h->_player.get(), L.character().child(0)) << h->object().name();
}

TEST(HolderBinding, AHolderAddedAfterTheFirstSpawnIsFoundAtTheNext) {
  ragdoll::Level L;
  L.settle();
  td::Object& late = L.w->createObject("LateHolder");
  auto& h = late.addComponent<propellorHolder>();
  L.w.frames(1);
  EXPECT_FALSE(h._player);
  L.w.session().KillPlayer = true;
  L.w.frames(1);
  L.gm().ContinueButton();
  EXPECT_EQ(h._player.get(), L.character().child(0));
}
