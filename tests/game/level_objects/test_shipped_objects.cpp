// The shipped templates in the shipped level: a copy of level 1 with one object where the character
// lands, entered from the main menu as a player does, and both levels with their own objects.
#include <gtest/gtest.h>

#include <string>

#include "game/level_flow/game_manager.h"
#include "game/persistence/car_index_data.h"
#include "platform/physics/rigidbody_2d.h"
#include "tests/support/game_world.h"

namespace {

using nlohmann::json;

/// Level 1 from the build list with a copy of a template added as "Extra", after the main menu made the
/// persistent object.
void enterLevelOneWith(gametest::GameWorld& w, const std::string& templ, td::Vec2 at) {
  w->loadBuildList();
  const td::SceneEntry& menu = *w->sceneByIndex(0);
  w->loadSceneFromJson(td::SceneLoader::readFile(*w, menu.file), menu.name, 0, "content/" + menu.file);
  w.frames(1);
  json level = td::SceneLoader::readFile(*w, "scenes/level_1.json");
  level["objects"].push_back({{"name", "Extra"}, {"template", templ}, {"position", {at.x, at.y}}});
  w->loadSceneFromJson(level, "Level 1", 3, "content/scenes/level_1.json");
  ASSERT_FALSE(w->failed()) << w->failure();
}

int savedCoins() {
  return BinarySerializer::Load<CarIndexData>("cardata").coins;
}

struct Landing {
  const char* templ;
  td::Vec2 at;
  int saved;
};

void PrintTo(const Landing& l, std::ostream* os) {
  *os << l.templ;
}

class LandingOn : public ::testing::TestWithParam<Landing> {};

TEST_P(LandingOn, WhatTheCharacterLandsOnPaysIntoTheSave) {
  gametest::GameWorld w;
  enterLevelOneWith(w, GetParam().templ, GetParam().at);
  w.seconds(5);
  EXPECT_FALSE(w.session().KillPlayer);
  // The periodic save is written on the writer's thread: wait for it before reading the file.
  PersistanceManager::Instance(*w)->WaitForSaves();
  EXPECT_EQ(savedCoins(), GetParam().saved);
}

// The character drops in at (-35, 6.31) onto ground whose top is at 4.5.
INSTANTIATE_TEST_SUITE_P(Level1, LandingOn,
                         ::testing::Values(Landing{"coin_box", {-35, 5}, 1020},
                                           Landing{"box", {-35, 5}, 1014}),
                         [](const auto& p) { return std::string(p.param.templ); });

class DeadlyLanding : public ::testing::TestWithParam<Landing> {};

TEST_P(DeadlyLanding, ACactusOrTheRopeUnderTheCharacterShowsTheDeathPanel) {
  gametest::GameWorld w;
  enterLevelOneWith(w, GetParam().templ, GetParam().at);
  w.seconds(1);
  EXPECT_TRUE(w.session().KillPlayer);
  const GameManager& gm = w.get<GameManager>("LevelControls/GameManager");
  EXPECT_FALSE(gm.PlayerDeadPanel->activeSelf());
  w.seconds(4);
  EXPECT_TRUE(gm.PlayerDeadPanel->activeInHierarchy());
  EXPECT_NE(w->find("Extra"), nullptr) << "it broke under the character";
}

INSTANTIATE_TEST_SUITE_P(Level1, DeadlyLanding,
                         ::testing::Values(Landing{"cactus_0", {-35, 5.18f}, 0},
                                           Landing{"cactus_1", {-35, 4.83f}, 0},
                                           Landing{"cactus_2", {-35, 5.43f}, 0},
                                           Landing{"rope", {-35, 10}, 0}),
                         [](const auto& p) { return std::string(p.param.templ); });

TEST(TntBesideTheSpawn, ThrowsTheTorso) {
  gametest::GameWorld w;
  enterLevelOneWith(w, "tnt", {-34.5f, 5});
  const GameManager& gm = w.get<GameManager>("LevelControls/GameManager");
  const td::Rigidbody2D& torso = *gm._player->findChild("Torso")->getComponent<td::Rigidbody2D>();
  float fastest = 0;
  for (int i = 0; i < 100 && w->find("Extra"); ++i) w.frames(1);
  for (int i = 0; i < 50; ++i) {
    w.frames(1);
    fastest = std::max(fastest, torso.velocity().length());
  }
  EXPECT_EQ(w->find("Extra"), nullptr) << "the landing did not set the charge off";
  EXPECT_GT(fastest, 6) << "the blast hardly moved the torso";
}

}  // namespace
