// The cursor: when it pulls and how fast, what the pull does to the joints and to gravity, where it
// records the death, and its two power-up buttons.
#include <gtest/gtest.h>

#include "game/player/effector_object.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "tests/support/ragdoll_level.h"

using nlohmann::json;
using ragdoll::Level;

namespace {

// Drives the ragdoll level through a held pointer, the time-out bar and the session's kill flag,
// then reads the state of the joints, bodies, HUD and save file. Each test builds its own Level,
// and most let it settle before touching the input. Input is fed first and frames are run
// afterwards, because a pull takes effect only as frames pass. Tests that need saved data or a
// template build the Level with false as its second argument, prepare those, and only then call
// load().
constexpr float kNormalForce = 3000;
// The first value is for the neck and the second for the limbs. A finite limb force makes the
// switch to kUnbreakable and back visible.
const ragdoll::Breaks kFinite{5000, kNormalForce};
// The order matters: the binding test compares entry i with slot i of the cursor's _allJb.
const char* const kLimbs[] = {"ArmL", "ArmR", "LegL", "LegR"};

// A missing joint fails the ASSERT, which leaves only this helper; the calling test carries on.
void expectLimbForces(Level& L, float force, const char* when) {
  for (const char* name : kLimbs) {
    td::HingeJoint2D* j = L.hinge(name);
    ASSERT_NE(j, nullptr) << name;
    EXPECT_EQ(j->breakForce, force) << name << " " << when;
  }
}

/// Holds the pointer 8 units to the right of the torso; the steps of the frame after next pull.
void holdRightOfTorso(Level& L) {
  L.holdAt(L.torso() + td::Vec2{8, 0.5f});
  L.w.frames(1);
}

TEST(EffectorBind, CollectsBodiesTorsoBubbleAndTheLimbsFromChildTwoOn) {
  Level L;
  Effector_Object& c = L.cursor();
  ASSERT_EQ(c.rb.size(), 6u);
  // Addresses are compared by index, so the order of the bodies is checked as well as their
  // presence.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(c.rb[i].get(), &L.body(ragdoll::kParts[i]));
  EXPECT_EQ(c._playerRB.get(), &L.body("Torso"));
  EXPECT_EQ(c._bubble.get(), L.part("Torso").child(0));
  EXPECT_EQ(c._Jb.get(), &L.limb("Neck"));
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(c._allJb[i].get(), &L.limb(kLimbs[i]));
  EXPECT_FALSE(c._allJb[4]) << "a six-part character leaves the last slot empty";
  EXPECT_EQ(c.y, 4);
}

TEST(EffectorThreshold, PullsOnlyWhileTheBarHoldsMoreThanOne) {
  // The same run without the pointer: a bar at exactly 1 must not change it in the least.
  Level still(kFinite);
  still.settle();
  // 1.04 s equals the two single frames of 0.02 s plus the 1 s that the loop below runs, so both
  // worlds have advanced equally when their torsos are compared exactly.
  still.w.seconds(1.04);

  // The two values sit on either side of the limit, which is strict: 1 does not pull, 1.0001 does.
  for (float value : {1.0f, 1.0001f}) {
    const bool pulls = value > 1;
    Level L(kFinite);
    L.settle();
    L.bar().setValue(value);
    const float x0 = L.torso().x;
    holdRightOfTorso(L);
    // The helper's own frame only takes in the press; this is the first frame whose steps pull.
    L.w.frames(1);
    expectLimbForces(L, pulls ? td::HingeJoint2D::kUnbreakable : kNormalForce, "after one pulling frame");
    L.w.seconds(1);
    if (pulls)
      EXPECT_GT(L.torso().x - x0, 5.0f);
    else
      EXPECT_EQ(L.torso(), still.torso()) << "a bar at 1 moved the character";
  }
}

struct SpeedCase {
  int playerIndex;
  float moveDamp;
};

class EffectorSpeed : public ::testing::TestWithParam<SpeedCase> {};

// Indexes 0, 6 and 11 each get their own speed, while 12 and -1 fall outside the table and keep
// 20.
TEST_P(EffectorSpeed, PullSpeedFollowsTheCharacterIndex) {
  const SpeedCase sc = GetParam();
  Level L({}, false);
  CarIndexData saved;
  saved.PlayerIndex = sc.playerIndex;
  // The save has to exist before load(), since the expected speed depends on the index stored in
  // it.
  BinarySerializer::Save(saved, "cardata");
  L.load();
  L.settle();
  EXPECT_FLOAT_EQ(L.cursor()._moveDamp, sc.moveDamp);
  if (sc.moveDamp > 10) return;  // the unchanged default is too fast to measure on a short ground
  // Pulled in the air, far from the ground: the torso moves at step x 100 x factor per second.
  L.character().transform().setPosition(L.character().transform().position() + td::Vec3{0, 30, 0});
  holdRightOfTorso(L);
  // Lets the pull take hold, so that the start-up frames stay out of the measured distance.
  L.w.frames(2);
  const td::Vec2 p0 = L.torso();
  L.w.seconds(0.5);
  // For a factor of 3 this expects 0.5 x 0.02 x 100 x 3 = 3 units, give or take 0.075. Even the
  // fastest measured case, 4.27 units, stays short of the pointer 8 units away.
  EXPECT_NEAR((L.torso() - p0).length(), 0.5f * 0.02f * 100 * sc.moveDamp, 0.025f * sc.moveDamp);
}

INSTANTIATE_TEST_SUITE_P(Table, EffectorSpeed,
                         ::testing::Values(SpeedCase{0, 3.0f}, SpeedCase{6, 3.75f}, SpeedCase{11, 4.27f},
                                           SpeedCase{12, 20.0f}, SpeedCase{-1, 20.0f}));

TEST(EffectorJoints, ReleaseRestoresTheBreakForceWithinOneFrame) {
  Level L(kFinite);
  L.settle();
  expectLimbForces(L, kNormalForce, "before the pull");
  holdRightOfTorso(L);
  L.w.seconds(0.5);
  expectLimbForces(L, td::HingeJoint2D::kUnbreakable, "while pulling");
  L.release();
  L.w.frames(1);
  expectLimbForces(L, kNormalForce, "one frame after the release");
}

// Two rules part here: the drive needs the bar, but the joints stay unbreakable for as long as the
// pointer is held.
TEST(EffectorJoints, BarRunOutWhileHeldStopsTheDriveButKeepsJointsUnbreakable) {
  Level L(kFinite);
  L.settle();
  holdRightOfTorso(L);
  L.w.seconds(0.5);
  L.bar().setValue(0.5f);
  // With all speed removed, any large x velocity after the next frame could come only from the
  // drive.
  for (auto& b : L.cursor().rb) b->setVelocity({0, 0});
  L.w.frames(1);
  EXPECT_LT(L.body("Torso").velocity().x, 1.0f) << "the torso is still driven";
  L.holdAt(L.torso() + td::Vec2{-3, 2});
  // The target is fixed before the frames run, because the torso keeps moving while the cursor
  // travels.
  const td::Vec2 target = L.torso() + td::Vec2{-3, 2};
  L.w.frames(2);
  const td::Vec2 cursor = L.cursor().transform().position().xy();
  EXPECT_NEAR(cursor.x, target.x, 0.3f) << "the cursor stopped following the pointer";
  EXPECT_NEAR(cursor.y, target.y, 0.3f);
  EXPECT_EQ(L.cursor().transform().position().z, 0);
  L.w.seconds(1);
  expectLimbForces(L, td::HingeJoint2D::kUnbreakable, "held with an empty bar");
  L.release();
  L.w.frames(1);
  expectLimbForces(L, kNormalForce, "after the release");
}

// Returns the downward speed gained in one frame, positive when falling: about 0.196 at scale 1
// and 0.392 at scale 2.
float fallPerFrame(Level& L) {
  const float v0 = L.body("Torso").velocity().y;
  L.w.frames(1);
  return v0 - L.body("Torso").velocity().y;
}

TEST(EffectorGravity, ScaleOneWhilePullingAndTwoAfterDeathOnlyWhenTheBarIsLow) {
  Level L;
  L.settle();
  holdRightOfTorso(L);
  L.w.frames(3);
  for (auto& b : L.cursor().rb) EXPECT_EQ(b->gravityScale, 1);

  L.release();
  // Lifts the body well clear of the ground, so that contacts do not disturb the fall being
  // measured.
  L.character().transform().setPosition(L.character().transform().position() + td::Vec3{0, 60, 0});
  L.w.session().KillPlayer = true;
  L.w.frames(2);  // the body falls apart: every part now falls on its own
  for (auto& b : L.cursor().rb) EXPECT_EQ(b->gravityScale, 2) << "after the frame of a dead character";
  const float g = 9.81f * 0.02f;
  // The scale of 2 read between frames is not the one the step uses: with the bar above 1, it is
  // set back to 1 first.
  EXPECT_NEAR(fallPerFrame(L), g, 0.05f * g) << "a bar above 1 sets scale 1 before every step";
  L.bar().setValue(1.0f);
  // One frame passes before measuring, so the change of the bar has taken effect.
  L.w.frames(1);
  EXPECT_NEAR(fallPerFrame(L), 2 * g, 0.1f * g) << "with the bar at 1 the dead body falls at scale 2";
}

TEST(EffectorDeath, RecordsTheTorsoXOfTheFirstFrameOfDeathOnly) {
  Level L;
  L.settle();
  holdRightOfTorso(L);
  L.w.seconds(0.5);
  L.release();
  // The body must keep drifting after death; otherwise a position recorded again later could look
  // the same as the first one.
  L.body("Torso").setVelocity({8, 6});
  L.w.session().KillPlayer = true;
  L.w.frames(1);
  const float x = L.torso().x;
  EXPECT_TRUE(L.cursor()._dead);
  EXPECT_FLOAT_EQ(L.cursor().posXafterDead, x);
  L.w.seconds(1);
  EXPECT_GT(L.torso().x - x, 0.5f) << "the torso should have moved on";
  EXPECT_FLOAT_EQ(L.cursor().posXafterDead, x);

  // No pull for the dead.
  holdRightOfTorso(L);
  for (auto& b : L.cursor().rb) b->setVelocity({0, 0});
  L.w.frames(1);
  EXPECT_LT(L.body("Torso").velocity().x, 1.0f);
}

TEST(EffectorGoal, DisablingTheCursorFloatsTheCharacterUnbreakably) {
  Level L(kFinite);
  L.settle();
  L.cursor().setEnabled(false);
  // No frame runs after the disabling, so the disabling itself must change the gravity and the
  // joints.
  for (auto& b : L.cursor().rb) EXPECT_EQ(b->gravityScale, 0);
  expectLimbForces(L, td::HingeJoint2D::kUnbreakable, "at the goal");
}

std::string text(Level& L, const std::string& path) {
  return L.w.get<td::Text>(path).text();
}
bool interactable(Level& L, const std::string& path) {
  return L.w.get<td::Button>(path).interactable;
}

TEST(EffectorCar, NoVehicleTemplateSpendsNothingAndSaysSo) {
  Level L;
  L.w.frames(1);
  EXPECT_EQ(text(L, "Canvas/HUD/Cars"), "10");
  EXPECT_TRUE(interactable(L, "Canvas/HUD/CarButton"));
  L.cursor().CarButton();
  EXPECT_EQ(L.data().HowManyCarsLeft, 10);
  // The flag stays true and the count stays at 10, because the missing template is noticed before
  // anything is spent.
  EXPECT_TRUE(L.cursor().InstantiateCarNow);
  EXPECT_EQ(L.w->log().count("Effector_Object: no vehicle template at CarPrefabIndex 0, no car spent"), 1u);
}

TEST(EffectorCar, OneCarAtATimeAndTheButtonComesBackOnlyWithCarsLeft) {
  Level L({}, false);
  L.w->addTemplate("test_car", json::parse(R"({"name": "TestCar", "tag": "car"})"));
  CarIndexData saved;
  saved.HowManyCarsLeft = 1;
  BinarySerializer::Save(saved, "cardata");
  json scene = ragdoll::level();
  // Reaches the cursor's component by position, so reordering the objects or components in
  // ragdoll::level() breaks this path.
  scene["objects"][2]["components"][1]["_carPrefab"] = {"test_car"};
  L.load(scene);
  L.settle();
  // The template is a bare object with a name and a tag, so the test has to set the stay time by
  // hand.
  L.w.session()._howLongItWillStay = 2;  // what the vehicle sets when it is created
  L.cursor().CarButton();
  // The second press comes with no frame in between and must be refused at once.
  L.cursor().CarButton();
  ASSERT_EQ(L.w->findAllWithTag("car").size(), 1u);
  const td::Vec3 at = L.w->findWithTag("car")->transform().position();
  EXPECT_NEAR(at.x, L.torso().x - 10, 1e-3);
  EXPECT_EQ(at.y, 1);
  EXPECT_EQ(L.data().HowManyCarsLeft, 0);
  EXPECT_EQ(text(L, "Canvas/HUD/Cars"), "0");
  EXPECT_TRUE(L.any("Canvas/HUD/CarSlider").activeSelf());
  EXPECT_FALSE(interactable(L, "Canvas/HUD/CarButton"));
  L.w.seconds(1.9);
  EXPECT_FALSE(L.cursor().InstantiateCarNow);
  // 1.9 s and then 0.14 s more put the two checks on either side of the 2 s stay.
  L.w.seconds(0.14);
  EXPECT_TRUE(L.cursor().InstantiateCarNow);
  EXPECT_FALSE(L.any("Canvas/HUD/CarSlider").activeSelf());
  EXPECT_FALSE(interactable(L, "Canvas/HUD/CarButton")) << "re-armed with no cars left";
}

TEST(EffectorBubble, ButtonSpendsOneRaisesItNextStepAndRearmsLater) {
  Level L(kFinite);
  L.settle();
  L.data().HowManyBubblesLeft = 2;
  L.cursor().BubbleButton(false);
  EXPECT_EQ(L.data().HowManyBubblesLeft, 1);
  EXPECT_EQ(text(L, "Canvas/HUD/Bubbles"), "1");
  EXPECT_TRUE(L.cursor().BubbleButtonPressed);
  // The press only records the request; the bubble object becomes active during the following
  // frame.
  L.w.frames(1);
  EXPECT_TRUE(L.part("Torso").child(0)->activeSelf());
  EXPECT_FALSE(interactable(L, "Canvas/HUD/BubbleButton"));
  L.cursor().BubbleButton(false);
  EXPECT_EQ(L.data().HowManyBubblesLeft, 1) << "a second bubble was bought while one is up";
  L.w.seconds(1);
  expectLimbForces(L, td::HingeJoint2D::kUnbreakable, "while the bubble is up, pointer released");
  L.w.seconds(3.9);
  EXPECT_FALSE(interactable(L, "Canvas/HUD/BubbleButton"));
  // The checks fall at about 4.92 s and 5.06 s after the press, which brackets the moment the
  // button comes back.
  L.w.seconds(0.14);
  EXPECT_TRUE(interactable(L, "Canvas/HUD/BubbleButton"));
}

}  // namespace

TEST(EffectorSpends, ReachTheDiskWithinASecondOrAtQuitWhenPaused) {
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "spent while paused" : "spent in play");
    Level L({}, false);
    L.w->addTemplate("test_car", json::parse(R"({"name": "TestCar", "tag": "car"})"));
    json scene = ragdoll::level();
    scene["objects"][2]["components"][1]["_carPrefab"] = {"test_car"};
    L.load(scene);
    L.settle();
    if (paused) L.gm().Pause();
    L.cursor().BubbleButton(false);
    L.cursor().CarButton();
    L.w.seconds(1.02);
    // Waits for pending saves to finish, so the file is not read before they are written.
    PersistanceManager::Instance(*L.w)->WaitForSaves();
    const CarIndexData before = BinarySerializer::Load<CarIndexData>("cardata");
    // In the paused run nothing is claimed about the file yet; only the state after quit() counts.
    if (!paused) {
      EXPECT_EQ(before.HowManyBubblesLeft, 9);
      EXPECT_EQ(before.HowManyCarsLeft, 9);
    }
    // Quitting must leave both spends on disk, 10 - 1 = 9 each, even when play was paused
    // throughout.
    L.w->quit();
    const CarIndexData after = BinarySerializer::Load<CarIndexData>("cardata");
    EXPECT_EQ(after.HowManyBubblesLeft, 9);
    EXPECT_EQ(after.HowManyCarsLeft, 9);
  }
}
