// The character's face: happy with hearts strictly above the height, normal at or below it; the
// bubble's layer while the bubble is up.
#include <gtest/gtest.h>

#include "game/level_flow/heartly_happy.h"
#include "game/player/joint_break.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "tests/support/game_world.h"

using gametest::GameWorld;
using nlohmann::json;

namespace {

// The torso stands at 0 and the limit `HowMuchY` is 3, so the face begins normal. `Hearts` has
// `playOnStart` false, so it plays only once something starts it, and it lies far off at (-7, -7),
// so a test can tell that it was moved to the head.
const json kScene = json::parse(R"({"objects": [
  {"name": "Character", "children": [
    {"name": "Torso", "position": [0, 0]},
    {"name": "Head", "position": [0.5, 0.6], "components": [
      {"type": "SpriteRenderer", "sprite": "sprites/character_0_head.svg"},
      {"type": "HeartlyHappy", "_heartlyHappy": "sprites/character_0_head_happy.svg",
       "_normalFace": "sprites/character_0_head.svg", "_spriteRenderer": ".",
       "HeartParticles": "Hearts", "HowMuchY": 3, "_player": "Character/Torso"}]}]},
  {"name": "Hearts", "position": [-7, -7], "components": [
    {"type": "ParticleSystem", "playOnStart": false, "rate": 8, "sprite": "sprites/heart.svg"}]}]})");

class Face : public ::testing::Test {
 protected:
  // The one frame lets the face start and settle before a test changes anything.
  void SetUp() override {
    w.load(kScene);
    w.frames(1);
  }
  // Nothing in this scene gives the torso a body, so no gravity pulls it away from the height set
  // here.
  void torsoAt(float y) { w.obj("Character/Torso").transform().setPosition({0, y, 0}); }
  td::SpriteRenderer& face() { return w.get<td::SpriteRenderer>("Character/Head"); }
  td::ParticleSystem& hearts() { return w.get<td::ParticleSystem>("Hearts"); }

  GameWorld w;
};

}  // namespace

TEST_F(Face, HappyWithHeartsOnlyStrictlyAboveTheHeight) {
  struct Case {
    float y;
    bool happy;
  };
  // The order matters as much as the values. 10 and then exactly 3 shows that coming down to the
  // limit ends the happy face, and 3.001 that the smallest rise above it is enough. The run false,
  // true, true, false, true, false also covers staying happy and becoming happy a second time.
  for (const Case& c : {Case{0, false}, Case{3.001f, true}, Case{10, true}, Case{3, false}, Case{3.2f, true},
                        Case{-5, false}}) {
    torsoAt(c.y);
    w.frames(1);
    EXPECT_EQ(w.get<HeartlyHappy>("Character/Head")._MakeHimHappy, c.happy) << c.y;
    EXPECT_EQ(face().sprite().image,
              c.happy ? "sprites/character_0_head_happy.svg" : "sprites/character_0_head.svg")
        << c.y;
    EXPECT_EQ(hearts().isPlaying(), c.happy) << c.y;
  }
}

TEST_F(Face, HeartsFollowTheFace) {
  // Moving the parent carries the torso to height 1, still below 3. The hearts must therefore
  // follow the head even while they are not playing.
  w.obj("Character").transform().setPosition({10, 1, 0});
  w.frames(1);
  EXPECT_EQ(hearts().transform().position(), w.obj("Character/Head").transform().position());
}

TEST_F(Face, TakesTheBubblesLayerWhileTheBubbleIsUp) {
  EXPECT_EQ(w.obj("Character/Head").layer(), 9);
  // One frame after each change of the flag has to be enough, and clearing it must bring 9 back
  // instead of leaving the head on 14.
  w.session().isBubbleEnabled = true;
  w.frames(1);
  EXPECT_EQ(w.obj("Character/Head").layer(), 14);
  w.session().isBubbleEnabled = false;
  w.frames(1);
  EXPECT_EQ(w.obj("Character/Head").layer(), 9);
}

TEST_F(Face, AFrozenFaceKeepsWhatItShows) {
  torsoAt(5);
  w.frames(1);
  // With the torso back at 0 an enabled face would turn normal in the next frame, so the happy
  // image and the playing hearts prove that nothing is updated or reset on disabling.
  w.get<HeartlyHappy>("Character/Head").setEnabled(false);
  torsoAt(0);
  w.frames(3);
  EXPECT_EQ(face().sprite().image, "sprites/character_0_head_happy.svg");
  EXPECT_TRUE(hearts().isPlaying());
}

TEST_F(Face, WithoutAWatchedPartTheFaceStaysNormal) {
  torsoAt(5);
  w.frames(1);
  // The torso was last seen at 5, above the limit. Once it is gone that old height must not count,
  // and a face that was already happy has to turn back.
  w->destroy(&w.obj("Character/Torso"));
  w.frames(1);
  EXPECT_FALSE(w.get<HeartlyHappy>("Character/Head")._MakeHimHappy);
  EXPECT_EQ(face().sprite().image, "sprites/character_0_head.svg");
}

// The character as shipped: the face must not wipe out the dead face, neither after a hazard death
// nor after the neck broke (the neck's limb controller then switches itself off).
TEST(FaceContent, TheShippedCharacterKeepsItsDeadFace) {
  // Each way of dying gets a world of its own, so the session flag and the broken neck of one pass
  // cannot reach the other.
  for (bool neckBreaks : {false, true}) {
    GameWorld w;
    w.load(json::parse(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"template": "joint_break_particle"},
      {"name": "Floor", "position": [0, -1], "components": [{"type": "BoxCollider2D", "size": [40, 1]}]}]})"));
    td::Object* c = w->instantiate(w->loadTemplate("character_0"), {0, 12, 0});  // high: the face is happy
    w.frames(3);
    td::Object* neck = c->findChild("Neck");
    // This is the precondition of the test: the happy image is showing, so the dead face has
    // something to replace.
    ASSERT_EQ(neck->getComponent<td::SpriteRenderer>()->sprite().image, "sprites/character_0_head_happy.svg");
    if (neckBreaks) {
      auto* joint = neck->getComponent<td::HingeJoint2D>();
      // The handler is called directly with the neck's own joint, which spares the test from
      // building up a force that breaks it.
      neck->getComponent<JointBreak>()->onJointBroken(*joint);
    } else {
      w.session().KillPlayer = true;
    }
    // Several frames pass so that a face still being updated would have time to overwrite the dead
    // image.
    w.frames(5);
    EXPECT_EQ(neck->getComponent<td::SpriteRenderer>()->sprite().image, "sprites/character_0_head_dead.svg")
        << (neckBreaks ? "neck break" : "hazard");
  }
}
