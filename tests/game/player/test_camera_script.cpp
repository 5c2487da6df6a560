// The camera: smooth follow of the torso inside the level's vertical band at depth -10, and the shake
// when the character dies, spent once per level.
#include <gtest/gtest.h>

#include <cmath>

#include "game/player/camera_script.h"
#include "game/player/joint_break.h"
#include "tests/support/game_world.h"

using gametest::GameWorld;
using nlohmann::json;

namespace {

const json kScene = json::parse(R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [3, 20, 0], "components": [
    {"type": "Camera", "size": 5},
    {"type": "Camera_Script", "_yBoundsMin": 0, "_yBoundsMax": 5}]},
  {"name": "JointBreak_particle", "components": [{"type": "ParticleSystem", "playOnStart": false}]}]})");

// A character root with a torso and a neck; `withTorso` false gives a neck only (a camera that shakes
// without following).
json character(bool withTorso, td::Vec2 torso = {0, 0}) {
  json children = json::array();
  if (withTorso) children.push_back({{"name", "Torso"}, {"position", {torso.x, torso.y}}});
  children.push_back(
      {{"name", "Neck"}, {"components", json::array({{{"type", "JointBreak"}, {"_IsNeck", true}}})}});
  return {{"name", "Character"}, {"children", children}};
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { w.load(kScene); }
  td::Object* spawn(bool withTorso, td::Vec2 torso = {0, 0}) {
    td::Template& t = w->addTemplate("character_test", character(withTorso, torso));
    td::Object* c = w->instantiate(t, {0, 0, 0});
    cam().FindPlayerAndAssign(c);
    return c;
  }
  Camera_Script& cam() { return w.get<Camera_Script>("Main Camera"); }
  td::Vec3 pos() { return w.obj("Main Camera").transform().position(); }

  GameWorld w;
};

}  // namespace

TEST_F(CameraTest, WithoutATargetItOnlyKeepsTheBoundsAndTheDepth) {
  w.frames(1);
  EXPECT_EQ(pos(), td::Vec3(3, 5, -10));
  w.seconds(1);
  EXPECT_EQ(pos(), td::Vec3(3, 5, -10));
}

TEST_F(CameraTest, FindsTorsoAndNeckAmongTheDirectChildren) {
  td::Object* c = spawn(true);
  EXPECT_EQ(cam().target.get(), c->findChild("Torso"));
  EXPECT_EQ(cam()._jointBreak.get(), c->findChild("Neck")->getComponent<JointBreak>());
  cam().FindPlayerAndAssign(nullptr);  // nothing to find: the old binding stays
  EXPECT_EQ(cam().target.get(), c->findChild("Torso"));
}

TEST_F(CameraTest, FollowsSmoothlyInXWhileHeldAtTheUpperBound) {
  td::Object* c = spawn(true, {50, 100});
  td::Object* torso = c->findChild("Torso");
  w.frames(1);
  const td::Vec3 first = pos();
  EXPECT_GT(first.x, 3);
  EXPECT_LT(first.x, 10);  // no jump: it eases toward the torso
  EXPECT_EQ(first.y, 5);
  w.seconds(3);
  EXPECT_NEAR(pos().x, 50, 0.01);
  EXPECT_EQ(pos().y, 5);
  EXPECT_EQ(pos().z, -10);
  // Far to the left and below the band: x follows without a limit, y stops at the lower bound.
  torso->transform().setPosition({-400, -30, 0});
  w.seconds(4);
  EXPECT_NEAR(pos().x, -400, 0.05);
  EXPECT_EQ(pos().y, 0);
  // Inside the band it follows in y too.
  torso->transform().setPosition({-400, 2.5f, 0});
  w.seconds(3);
  EXPECT_NEAR(pos().y, 2.5, 0.01);
}

TEST_F(CameraTest, ShakesOnceForAbout0Point4SecondsAndNotAgainAfterARevive) {
  td::Object* c = spawn(false);
  w.frames(1);
  const td::Vec3 rest = pos();
  c->findChild("Neck")->getComponent<JointBreak>()->isBroken = true;
  int moved = 0;
  td::Vec3 last = rest;
  for (int i = 0; i < 40; ++i) {
    w.frames(1);
    // Each frame's shake starts from where the step's bounds put the camera: within 0.4 of the band
    // and of the depth -10.
    EXPECT_LE(std::abs(pos().z + 10), 0.4f + 1e-5f);
    EXPECT_LE(pos().y, 5.4f + 1e-5f);
    if (pos().x != last.x) ++moved;
    last = pos();
  }
  EXPECT_GE(moved, 18);
  EXPECT_LE(moved, 21);
  EXPECT_LE(cam().shakeDuration, 0);
  // Once it is over the bounds hold again.
  EXPECT_EQ(pos().z, -10);
  EXPECT_LE(pos().y, 5);

  // A revive hands over a new neck; its death does not shake the camera.
  w->destroy(c);
  td::Object* revived = spawn(false);
  w.frames(1);
  revived->findChild("Neck")->getComponent<JointBreak>()->isBroken = true;
  const td::Vec3 before = pos();
  w.seconds(1);
  EXPECT_EQ(pos(), before);
}

TEST_F(CameraTest, AHazardDeathWithoutABreakShakesTooButAPausedShakeStandsStill) {
  spawn(false);
  w.frames(2);
  const td::Vec3 rest = pos();
  w->setTimeScale(0);
  w.session().KillPlayer = true;  // what a hazard does
  w.frames(5);
  EXPECT_FLOAT_EQ(cam().shakeDuration, 0.4f);
  w->setTimeScale(1);
  w.frames(3);
  EXPECT_NE(pos().x, rest.x);
  EXPECT_LT(cam().shakeDuration, 0.4f);
}
