// Character 0 against the knocks of the first level, dealt the way a player deals them; the numbers
// under test all live in content/templates/character_0.json.
//
// What the table pins. Let go at full pull speed in any upward direction up to 3 units above the
// torso's rest, dropped still from a few units, dragged level into Level 1's 1.5-unit step, or torso
// first into a wall: the character stays whole. Dropped still from 10 or more, or dragged at full speed
// head first into a wall: the neck snaps. Dragged into the step a little above or below level, it loses
// no arm or leg, but the neck may snap: where the head meets the step's edge it takes the whole drag
// (the pull never shields the neck), about what a drop from 10 puts on it. Every row runs several
// variations (settle time, how far the finger leads, a finger held still on the screen). The neck holds
// 435; the worst release seen puts about 360 on it, a still drop from 10 about 520.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/level_flow/game_manager.h"
#include "game/player/joint_break.h"
#include "platform/physics/rigidbody_2d.h"
#include "tests/support/game_world.h"

namespace {

using nlohmann::json;

// Every pull is toward `angle` degrees (0 is +x) at the character's full speed.
enum class Move {
  Release,        // let go once the torso is `amount` units above its rest
  StepPull,       // into the step; held `amount` seconds after the torso stops, then let go
  TorsoIntoWall,  // standing, into a wall; held `amount` seconds after the torso stops, then let go
  HeadIntoWall,   // lying with the head toward a wall, into it; held a moment, then let go
  Drop,           // no pull: the whole character lifted by `amount` units, still, and let fall
};

// NoLimbLost: the neck may snap (when the head meets the step's edge it takes the whole drag), but no arm
// or leg comes off.
enum class Ends { Whole, NoLimbLost, NeckSnapped };

struct Knock {
  const char* name;
  Move move;
  std::vector<float> angles;
  std::vector<float> amounts;
  Ends ends;
  int variations = 3;  // the first 2 lead the torso with the finger; the 3rd holds it still on the screen
};

constexpr float kStepFace = -22;  // where Level 1's first step rises 1.5 above the start ground
constexpr float kWallFace = -31;  // the test wall, 4 units right of the spawn

json level(td::World& w, bool wall) {
  json scene = td::SceneLoader::readFile(w, "scenes/level_1.json");
  // More start ground to the left, so that shallow pulls to the upper left land on flat ground too.
  scene["objects"].push_back({{"name", "FarLeftGround"},
                              {"position", {-64, 0.75}},
                              {"components", {{{"type", "BoxCollider2D"}, {"size", {33, 7.5}}}}}});
  if (wall)
    scene["objects"].push_back({{"name", "TestWall"},
                                {"position", {kWallFace + 0.5f, 7.5}},
                                {"components", {{{"type", "BoxCollider2D"}, {"size", {1, 6}}}}}});
  return scene;
}

/// Level 1 after the menu, with the character spawned and settled on the start ground.
class Knocked {
 public:
  Knocked(int variation, bool wall) : w(static_cast<uint64_t>(1 + variation)), variation_(variation) {
    w.openMenu();
    w.frames(1);
    w->loadSceneFromJson(level(*w, wall), "Level 1", 3, "content/scenes/level_1.json");
    w.frames(2);
    if (w->failed()) throw std::runtime_error(w->failure());
    w.seconds(1.3 + 0.3 * variation);
    rest_ = torso();
  }

  td::Object& character() { return *w.get<GameManager>("GameManager")._player; }
  td::Object& part(const char* name) { return *character().findChild(name); }
  td::Vec2 torso() { return part("Torso").transform().position().xy(); }

  /// Pulls toward `direction` until `stop` holds; the finger leads the torso by 3 or 6 units, or stays
  /// on the screen where it first went down.
  template <class Stop>
  void pull(td::Vec2 direction, Stop stop) {
    const float lead = variation_ == 1 ? 6.0f : 3.0f;
    td::Vec2 fixedOnScreen{};
    if (variation_ == 2) {
      fixedOnScreen = w.screenOf(torso() + direction * 4.0f);
    }
    int frames = 0;
    for (; frames < 600 && !stop(); ++frames) {
      if (variation_ == 2)
        w.input().pointerHeld() ? w.input().feedPointerMove(fixedOnScreen)
                                : w.input().feedPointerDown(fixedOnScreen);
      else
        w.holdAt(torso() + direction * lead);
      w.frames(1);
    }
    EXPECT_LT(frames, 600) << "the pull never got there";
  }
  /// Pulls until the torso, within 3 units of `face`, has stopped against it, then on for `hold` s.
  void pullInto(td::Vec2 direction, float face, double hold) {
    float lastX = torso().x;
    int still = 0;
    pull(direction, [&] {
      const float x = torso().x;
      still = x > face - 3 && x - lastX < 0.02f ? still + 1 : 0;
      lastX = x;
      return still >= 3;
    });
    const double until = w->time().timeSinceSceneLoad + hold;
    pull(direction, [&] { return w->time().timeSinceSceneLoad >= until; });
  }

  td::Vec2 rest_;
  gametest::GameWorld w;

 private:
  int variation_;
};

class RagdollTuning : public ::testing::TestWithParam<Knock> {};

void deal(Knocked& r, Move move, float angle, float amount) {
  const float a = angle * 3.14159265f / 180;
  const td::Vec2 direction{std::cos(a), std::sin(a)};
  switch (move) {
    case Move::Release:
      r.pull(direction, [&] { return r.torso().y >= r.rest_.y + amount; });
      break;
    case Move::StepPull:
      r.pullInto(direction, kStepFace, amount);
      break;
    case Move::TorsoIntoWall:
      r.pullInto(direction, kWallFace, amount);
      break;
    case Move::Drop: {
      td::Transform& root = r.character().transform();
      root.setPosition(root.position() + td::Vec3{0, amount, 0});
      for (auto& p : r.character().children()) p->getComponent<td::Rigidbody2D>()->setVelocity({0, 0});
      break;
    }
    case Move::HeadIntoWall: {
      // Lying on its back, head toward the wall, torso on the ground 7 units short of it.
      td::Transform& root = r.character().transform();
      root.setAngleZ(-90);
      const td::Vec2 t = r.torso();
      root.setPosition(root.position() + td::Vec3{kWallFace - 7 - t.x, 4.5f + 0.25f - t.y, 0});
      for (auto& p : r.character().children()) p->getComponent<td::Rigidbody2D>()->setVelocity({0, 0});
      r.w.seconds(1);
      r.pullInto(direction, kWallFace, 0.3);
      break;
    }
  }
  r.w.release();
  r.w.seconds(5);
}

TEST_P(RagdollTuning, EndsAsItShould) {
  const Knock k = GetParam();
  const bool wall = k.move == Move::HeadIntoWall || k.move == Move::TorsoIntoWall;
  for (float angle : k.angles)
    for (float amount : k.amounts)
      for (int v = 0; v < k.variations; ++v) {
        Knocked r(v, wall);
        deal(r, k.move, angle, amount);
        SCOPED_TRACE(std::string(k.name) + " angle " + std::to_string(angle) + " amount " +
                     std::to_string(amount) + " variation " + std::to_string(v));
        const std::string detached = gametest::GameWorld::detached(r.character());
        if (k.ends == Ends::Whole) {
          EXPECT_FALSE(r.w.session().KillPlayer);
          EXPECT_EQ(detached, "");
        } else if (k.ends == Ends::NoLimbLost) {
          EXPECT_TRUE(detached == "" || detached == "Neck") << detached;
        } else {
          EXPECT_TRUE(r.w.session().KillPlayer);
          EXPECT_EQ(detached.substr(0, 4), "Neck") << "died, but not of a broken neck: " << detached;
        }
      }
}

const std::vector<float> kReleaseHeights = {0.5f, 1, 1.5f, 2, 2.5f, 3};

INSTANTIATE_TEST_SUITE_P(
    Knocks, RagdollTuning,
    ::testing::Values(Knock{"ReleaseStraightUp", Move::Release, {90}, kReleaseHeights, Ends::Whole},
                      Knock{"ReleaseUpRight", Move::Release, {30, 45, 60}, kReleaseHeights, Ends::Whole},
                      Knock{"ReleaseUpLeft", Move::Release, {120, 135, 150}, kReleaseHeights, Ends::Whole},
                      Knock{"FlatPullIntoTheStep", Move::StepPull, {0}, {0, 0.5f, 1.5f}, Ends::Whole, 2},
                      Knock{"NearlyFlatPullsIntoTheStep",
                            Move::StepPull,
                            {-3, -2, -1, 0, 1, 2, 3, 4, 6},
                            {0.5f},
                            Ends::NoLimbLost},
                      Knock{"TorsoFirstIntoAWall", Move::TorsoIntoWall, {-4, 0, 4}, {0, 1}, Ends::Whole},
                      Knock{"LowDrops", Move::Drop, {0}, {2, 4}, Ends::Whole},
                      Knock{"HeavyDrops", Move::Drop, {0}, {10, 12, 18}, Ends::NeckSnapped},
                      Knock{"HeadFirstIntoAWall", Move::HeadIntoWall, {0, 4}, {0}, Ends::NeckSnapped}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
