// The eleven shipped characters: each is character 0's ragdoll in its own drawings, spawns in Level 1
// when chosen, is dragged at its own speed, and dies of a broken neck when dropped from high up.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "game/level_flow/game_manager.h"
#include "game/player/effector_object.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/sprite_renderer.h"
#include "tests/support/game_world.h"

namespace {

using nlohmann::json;

struct Chosen {
  int index;
  float moveDamp;  // the pull speed factor the cursor takes for this character
};

constexpr Chosen kCharacters[] = {{0, 3.0f},  {1, 3.2f},  {2, 3.35f}, {3, 3.45f}, {4, 3.55f}, {5, 3.65f},
                                  {6, 3.75f}, {7, 3.88f}, {8, 4.0f},  {9, 4.15f}, {10, 4.25f}};

std::string head(int index, const char* face = "") {
  return "sprites/character_" + std::to_string(index) + "_head" + face + ".svg";
}

/// Level 1 after the menu, with the chosen character spawned and standing on the start ground.
class ShippedCharacter : public ::testing::TestWithParam<Chosen> {
 protected:
  void SetUp() override {
    w.openMenu();
    PersistanceManager::Instance(*w)->carData.PlayerIndex = GetParam().index;
    w->loadScene("Level 1");
    w.frames(2);
    ASSERT_FALSE(w->failed()) << w->failure();
    w.seconds(1.5);
    ASSERT_FALSE(w.session().KillPlayer);
    ASSERT_EQ(detached(), "");
  }
  td::Object& character() { return *w.get<GameManager>("GameManager")._player; }
  td::Object& part(const char* name) { return *character().findChild(name); }
  td::Vec2 torso() { return part("Torso").transform().position().xy(); }
  std::string detached() { return gametest::GameWorld::detached(character()); }
  const std::string& face() { return part("Neck").getComponent<td::SpriteRenderer>()->sprite().image; }

  gametest::GameWorld w;
};

TEST_P(ShippedCharacter, SpawnsAndIsDraggedAtItsOwnSpeed) {
  const Chosen c = GetParam();
  EXPECT_EQ(w->log().count("GameManager: no character template"), 0u);
  EXPECT_EQ(character().name(), "Character_" + std::to_string(c.index));
  EXPECT_EQ(character().childCount(), 6u);
  EXPECT_EQ(face(), head(c.index));
  EXPECT_FLOAT_EQ(w.get<Effector_Object>("Effector")._moveDamp, c.moveDamp);

  // A step of 0.02 s: once the limbs swing along, the torso moves at 2 × the factor, in units per second.
  w.holdAt(torso() + td::Vec2{8, 0.5f});
  w.seconds(0.3);
  const td::Vec2 p0 = torso();
  w.seconds(0.5);
  const float speed = (torso().x - p0.x) / 0.5f;
  EXPECT_GT(speed, 0.95f * 2 * c.moveDamp);
  EXPECT_LT(speed, 1.02f * 2 * c.moveDamp);
  EXPECT_EQ(detached(), "") << "a joint broke while dragged";
}

TEST_P(ShippedCharacter, DiesOfABrokenNeckWhenDroppedFromHighUp) {
  td::Transform& root = character().transform();
  root.setPosition(root.position() + td::Vec3{0, 12, 0});
  for (auto& p : character().children()) p->getComponent<td::Rigidbody2D>()->setVelocity({0, 0});
  w.seconds(4);
  EXPECT_TRUE(w.session().KillPlayer);
  EXPECT_EQ(detached().substr(0, 4), "Neck") << "died, but not of a broken neck: " << detached();
  EXPECT_EQ(face(), head(GetParam().index, "_dead"));
}

INSTANTIATE_TEST_SUITE_P(All, ShippedCharacter, ::testing::ValuesIn(kCharacters),
                         [](const auto& p) { return "Character" + std::to_string(p.param.index); });

// The templates are written from character 0's by a script; one left behind after character 0 changed
// would be a ragdoll that breaks differently.
TEST(CharacterTemplates, AreCharacterZeroInTheirOwnSprites) {
  gametest::GameWorld w;
  const json zero = td::SceneLoader::readFile(*w, "templates/character_0.json");
  for (int i = 1; i <= 10; ++i) {
    const std::string n = std::to_string(i);
    std::string text = td::SceneLoader::readFile(*w, "templates/character_" + n + ".json").dump();
    EXPECT_NE(text.find("\"Character_" + n + "\""), std::string::npos) << "character " << n;
    EXPECT_EQ(text.find("character_0_"), std::string::npos) << "character " << n << " draws character 0";
    text = std::regex_replace(text, std::regex("\"Character_" + n + "\""), "\"Character_0\"");
    text = std::regex_replace(text, std::regex("sprites/character_" + n + "_"), "sprites/character_0_");
    EXPECT_EQ(json::parse(text), zero) << "character " << n << " is out of step with character 0";
  }
}

}  // namespace
