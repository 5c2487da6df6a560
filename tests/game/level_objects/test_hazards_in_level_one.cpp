// The hazard and mover templates in a copy of level 1 as it ships, entered from the main menu: lava
// under the falling character kills it and the death panel follows, water does not; movers far away go
// on, rockets wait for the character; the level's loose box jumps as the level starts.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/level_flow/game_finish_tent.h"
#include "game/level_flow/game_manager.h"
#include "game/level_objects/propellor_holder.h"
#include "platform/audio/audio_service.h"
#include "platform/core/scene_loader.h"
#include "platform/physics/collider_2d.h"
#include "platform/render/particle_system.h"
#include "tests/support/game_world.h"

using nlohmann::json;

namespace {

constexpr const char* kDeathPanel = "LevelControls/PanelCanvas/PlayerDeadPanel";

/// The main menu, then level 1 with `extra` objects added.
class LevelOneCopy {
 public:
  // Goes through the menu first and runs a frame there, so the level replaces a live scene as it
  // does in play. The extra objects go into the parsed copy of the level; the file stays as it is.
  explicit LevelOneCopy(const json& extra = json::array()) {
    w->loadBuildList();
    const td::SceneEntry* menu = w->sceneByIndex(0);
    w->loadSceneFromJson(td::SceneLoader::readFile(*w, menu->file), menu->name, 0, "content/" + menu->file);
    w.frames(1);
    const td::SceneEntry* level = w->sceneByName("Level 1");
    json scene = td::SceneLoader::readFile(*w, level->file);
    for (const auto& o : extra) scene["objects"].push_back(o);
    w->loadSceneFromJson(scene, level->name, level->index, "content/" + level->file);
    w.frames(1);
  }
  // Searches by full path and answers false when no object has it, so a missing panel counts as
  // not shown. An active object under a hidden parent is not shown either.
  bool shown(const std::string& path) {
    bool active = false;
    w->forEachObject([&](td::Object& o) {
      if (o.path() == path) active = o.activeInHierarchy();
    });
    return active;
  }
  td::Vec2 at(const std::string& name) { return w.obj(name).transform().position().xy(); }

  gametest::GameWorld w;
};

json placed(const std::string& name, const std::string& tmpl, td::Vec2 at) {
  return {{"name", name}, {"template", tmpl}, {"position", {at.x, at.y}}};
}

}  // namespace

TEST(LevelOneHazards, LavaWhereTheCharacterLandsShowsTheDeathPanelWaterDoesNot) {
  for (const char* pool : {"lava", "water"}) {
    SCOPED_TRACE(pool);
    const bool lava = std::string(pool) == "lava";
    // Where the first character comes down, with the pool's surface just under its feet.
    LevelOneCopy L(json::array({placed("Pool", pool, {-35, 5.5f})}));
    ASSERT_FALSE(L.w->failed()) << L.w->failure();
    // Negative means no death yet; game time never is, so the sign alone tells the two outcomes
    // apart.
    double diedAt = -1;
    // The callback writes to diedAt through a reference. The subscription is declared after both
    // the level and diedAt, so it is destroyed before them.
    Subscription s = L.w.session().playerKilled.subscribe([&] { diedAt = L.w->time().time; });
    int splashed = 0;
    for (int i = 0; i < 75; ++i) {
      L.w.frames(1);
      // Sampled every frame and kept as a maximum, because particles expire and a count at the end
      // could miss the splash. Exactly 40 also rules out two splashes overlapping.
      splashed = std::max(splashed, L.w.get<td::ParticleSystem>("Pool/Splash").particleCount());
    }
    EXPECT_EQ(splashed, 40) << "the torso fell in without one splash of 40";
    ASSERT_EQ(diedAt >= 0, lava);
    if (lava) {
      // Counts from the death, not from now. If it died at 1.2 and the clock shows 1.5, this runs
      // 3.6 seconds to 5.1, just short of the four; the 0.2 below then crosses them.
      L.w.seconds(diedAt + 3.9 - L.w->time().time);
      EXPECT_FALSE(L.shown(kDeathPanel)) << "the death panel came before 4 seconds";
      L.w.seconds(0.2);
      EXPECT_TRUE(L.shown(kDeathPanel));
    } else {
      // Longer than the four seconds the panel takes after a death, so a late panel would be
      // caught.
      L.w.seconds(6);
      EXPECT_FALSE(L.shown(kDeathPanel));
      EXPECT_FALSE(L.w.session().KillPlayer);
    }
  }
}

TEST(LevelOneHazards, FarMoversGoOnFarRocketsWaitAndOneAboveTheCharacterStarts) {
  // Two movers stand far to the right of the character, and one rocket shares the x where it comes
  // down.
  LevelOneCopy L(
      json::array({placed("FarPropeller", "propeller", {40, 8}), placed("FarRocket", "rocket", {40, 6}),
                   placed("NearRocket", "rocket", {-35, 10})}));
  ASSERT_FALSE(L.w->failed()) << L.w->failure();
  for (const char* name : {"FarPropeller", "FarRocket", "NearRocket"})
    EXPECT_EQ(L.w.get<propellorHolder>(name)._player.get(),
              L.w.get<GameManager>("GameManager")._player->child(0))
        << name;
  // The extremes start beyond any real height so that the first sample replaces both.
  float low = 1e9f, high = -1e9f, rocketTop = 0;
  // Five seconds at 0.02 a frame, enough for a full three-second cycle of the propeller with both
  // turning points.
  for (int i = 0; i < 250; ++i) {
    L.w.frames(1);
    low = std::min(low, L.at("FarPropeller").y);
    high = std::max(high, L.at("FarPropeller").y);
    rocketTop = std::max(rocketTop, L.at("NearRocket").y);
  }
  // The template's stroke: 1.5 units a second for 1.5 seconds, up and back.
  EXPECT_NEAR(high - low, 2.25f, 0.1f);
  EXPECT_NEAR(low, 8, 0.1f);
  EXPECT_EQ(L.at("FarPropeller").x, 40);
  // Compared exactly: a waiting rocket must not move at all, not even by a fraction.
  EXPECT_EQ(L.at("FarRocket"), td::Vec2(40, 6));
  EXPECT_NEAR(rocketTop, 15, 0.2f) << "the rocket above the character did not fly its 5 units up";
}

TEST(LevelOneHazards, TheLevelsLooseBoxJumpsAsTheLevelStarts) {
  LevelOneCopy L;
  // Read after the constructor has already run the level's first frame, so the rise and drift
  // below are measured from there.
  const td::Vec2 start = L.at("LooseBox");
  float top = start.y, side = 0;
  for (int i = 0; i < 60; ++i) {
    L.w.frames(1);
    top = std::max(top, L.at("LooseBox").y);
    // The absolute value accepts a jump to either side.
    side = std::max(side, std::abs(L.at("LooseBox").x - start.x));
  }
  EXPECT_GT(top, start.y + 1.5f);
  EXPECT_GT(side, 0.3f);
  EXPECT_EQ(L.w->service<td::AudioService>().recorder()->playCount("sounds/whoosh.wav"), 1u);
}

TEST(LevelOneHazards, ThePraiseWordPopsInWithThePunchSound) {
  LevelOneCopy L;
  L.w.seconds(1);
  auto& sounds = *L.w->service<td::AudioService>().recorder();
  // Drops what the level's start has played, so the count below covers only what follows the goal.
  sounds.clearRecords();
  td::Object& torso = *L.w.get<GameManager>("GameManager")._player->findChild("Torso");
  // Hands the torso's collider straight to the tent, which saves carrying the character through
  // the level.
  L.w.get<GameFinishTent>("GoalTent").onTriggerEnter(*torso.getComponent<td::Collider2D>());
  L.w.seconds(1);
  EXPECT_EQ(sounds.playCount("sounds/punch.wav"), 1u);
  EXPECT_TRUE(L.shown("LevelControls/FinishCanvas/Praise"));
}
