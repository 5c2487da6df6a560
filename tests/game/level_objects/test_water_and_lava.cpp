// Pools of water and lava: the rippling surface, who splashes and where, who dies.
#include <gtest/gtest.h>

#include "game/level_objects/water_effect.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "tests/support/game_world.h"

using gametest::GameWorld;
using nlohmann::json;

namespace {

constexpr float kEps = 1e-4f;

/// A pool 4 wide whose trigger reaches from y 0.5 down to -2.5, above a solid floor; the splash
/// particles stand still and live long, so they show where and how many were emitted.
json pool(bool lava, json spriteSize = {4, 1}) {
  return {{"name", "Pool"},
          {"components",
           {{{"type", "SpriteRenderer"},
             {"sprite", lava ? "sprites/lava.svg" : "sprites/water.svg"},
             {"drawMode", "tiled"},
             {"size", spriteSize}},
            {{"type", "BoxCollider2D"}, {"isTrigger", true}, {"size", {4, 3}}, {"offset", {0, -1}}},
            {{"type", "Water_Effect"}, {"isLava", lava}}}},
          {"children",
           {{{"name", "Splash"},
             {"components",
              {{{"type", "ParticleSystem"},
                {"playOnStart", false},
                {"looping", false},
                {"rate", 0},
                {"speed", 0},
                {"lifetime", 30},
                {"gravity", 0}}}}}}}};
}

json scene(const json& poolObject) {
  return {{"objects",
           {poolObject,
            {{"name", "Floor"},
             {"position", {0, -3}},
             {"components", {{{"type", "BoxCollider2D"}, {"size", {20, 1}}}}}}}}};
}

/// A small body named `name`, tagged as a part of the character, dropped from above the pool.
json faller(const std::string& name, td::Vec2 at = {0.7f, 2}) {
  return {{"name", name},
          {"tag", "Player"},
          {"position", {at.x, at.y}},
          {"components", {{{"type", "Rigidbody2D"}}, {{"type", "BoxCollider2D"}, {"size", {0.4, 0.6}}}}}};
}

struct Pool {
  explicit Pool(bool lava, const std::string& who = "Torso") {
    json s = scene(pool(lava));
    s["objects"].push_back(faller(who));
    w.load(s);
    w.frames(1);
  }
  td::ParticleSystem& splash() { return w.get<td::ParticleSystem>("Pool/Splash"); }
  /// Runs until the first splash particles appear (or `seconds` pass); the faller's position then.
  td::Vec3 fallUntilSplash(const std::string& who, double seconds = 2) {
    for (int i = 0; i < static_cast<int>(seconds / gametest::kFrame); ++i) {
      w.frames(1);
      if (splash().particleCount() > 0) break;
    }
    return w.obj(who).transform().position();
  }
  GameWorld w;
};

}  // namespace

struct Entrant {
  const char* name;
  bool lava;
  bool splashes;
  bool kills;
};

class PoolEntry : public ::testing::TestWithParam<Entrant> {};

TEST_P(PoolEntry, OnlyTheTorsoSplashesAndOnlyLavaKills) {
  const Entrant e = GetParam();
  Pool p(e.lava, e.name);
  int deaths = 0;
  Subscription s = p.w.session().playerKilled.subscribe([&] { ++deaths; });
  p.fallUntilSplash(e.name);
  p.w.seconds(1);  // well into the pool, resting on its floor
  ASSERT_LT(p.w.obj(e.name).transform().position().y, -1.5f) << "the body never got into the pool";
  EXPECT_EQ(p.splash().particleCount(), e.splashes ? Water_Effect::kSplashParticles : 0);
  EXPECT_EQ(static_cast<bool>(p.w.session().KillPlayer), e.kills);
  EXPECT_EQ(deaths, e.kills ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, PoolEntry,
    ::testing::Values(Entrant{"Torso", false, true, false}, Entrant{"Torso", true, true, true},
                      Entrant{"Neck", false, false, false}, Entrant{"Neck", true, false, false},
                      Entrant{"LegL", true, false, false}, Entrant{"Bubble", true, false, false},
                      Entrant{"torso", true, false, false}),
    [](const auto& p) { return std::string(p.param.lava ? "Lava" : "Water") + "_" + p.param.name; });

TEST(PoolSplash, WaterSplashesHalfAUnitBelowTheTorsoLavaAtIt) {
  for (const bool lava : {false, true}) {
    SCOPED_TRACE(lava ? "lava" : "water");
    Pool p(lava);
    const td::Vec3 torso = p.fallUntilSplash("Torso");
    ASSERT_EQ(p.splash().particleCount(), Water_Effect::kSplashParticles);
    const td::Vec3 at = p.w.obj("Pool/Splash").transform().position();
    EXPECT_NEAR(at.x, torso.x, kEps);
    EXPECT_NEAR(at.y, torso.y - (lava ? 0 : 0.5f), kEps);
    EXPECT_EQ(at.z, 0);
    // All forty come out at once, where the splash was put.
    for (const auto& particle : p.splash().particles()) {
      EXPECT_NEAR(particle.position.x, at.x, kEps);
      EXPECT_NEAR(particle.position.y, at.y, kEps);
    }
  }
}

TEST(PoolSplash, LavaAfterDeathRaisesNoSplashAndLeavesTheFlagSet) {
  Pool p(true);
  p.w.session().KillPlayer = true;
  int deaths = 0;
  Subscription s = p.w.session().playerKilled.subscribe([&] { ++deaths; });
  p.w.seconds(2);
  ASSERT_LT(p.w.obj("Torso").transform().position().y, -1.5f);
  EXPECT_EQ(p.splash().particleCount(), 0);
  EXPECT_TRUE(p.w.session().KillPlayer);
  EXPECT_EQ(deaths, 0) << "the character died a second time";
}

TEST(PoolSplash, EveryEntryOfTheTorsoSplashesAgain) {
  Pool p(false);
  p.fallUntilSplash("Torso");
  p.w.seconds(1);
  // Out of the water and back in.
  p.w.obj("Torso").transform().setPosition({-0.7f, 2, 0});
  p.w.get<td::Rigidbody2D>("Torso").setVelocity({0, 0});
  p.w.seconds(2);
  EXPECT_EQ(p.splash().particleCount(), 2 * Water_Effect::kSplashParticles);
}

TEST(PoolSurface, WidensBySpeedTimesSmoothedFrameTimeAndSnapsBackWhenDoubled) {
  GameWorld w;
  json p = pool(false, {5, 1});
  p["components"][2]["waterSpeed"] = 10;
  w.load(scene(p));
  w.frames(1);
  auto& sprite = w.get<td::SpriteRenderer>("Pool");
  auto& water = w.get<Water_Effect>("Pool");
  EXPECT_EQ(water.PreviousWidth, td::Vec2(5, 1));
  EXPECT_NEAR(sprite.size().x, 5.2f, kEps) << "the first frame already widens";

  // A long frame moves the running average only part of the way: 0.02 + (0.1 - 0.02) × 0.2.
  w.frames(1, 0.1);
  EXPECT_NEAR(sprite.size().x, 5.2f + 10 * 0.036f, kEps);
  EXPECT_NEAR(w->time().smoothDeltaTime, 0.036, 1e-6);

  // Back at 0.02 s: it keeps growing until the width has doubled, then starts again from 5 × 1.
  float widest = 0;
  int snaps = 0;
  float before = sprite.size().x;
  for (int i = 0; i < 200; ++i) {
    w.frames(1);
    const td::Vec2 now = sprite.size();
    EXPECT_LT(now.x, 10.0f);
    EXPECT_EQ(now.y, 1.0f);
    if (now.x < before) {
      ++snaps;
      EXPECT_EQ(now, td::Vec2(5, 1));
    }
    widest = std::max(widest, now.x);
    before = now.x;
  }
  EXPECT_GT(widest, 9.7f);
  // 200 frames of 0.2 units make 40 units of growth, one snap every 5 units.
  EXPECT_NEAR(snaps, 8, 1);
}

TEST(PoolSurface, StandsStillWhilePaused) {
  GameWorld w;
  w.load(scene(pool(false)));
  w.frames(3);
  auto& sprite = w.get<td::SpriteRenderer>("Pool");
  w->setTimeScale(0);
  w.frames(20);  // the running average falls toward 0 as paused frames go by
  const float width = sprite.size().x;
  w.frames(5);
  EXPECT_NEAR(sprite.size().x, width, 0.01f);
}
