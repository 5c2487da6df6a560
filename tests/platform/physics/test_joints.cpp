/*
 * Steps small physics worlds and checks when a hinge holds, turns, breaks or lets go. Several
 * tests hang a box from a hinge to the world, advance the simulation and compare the listener's
 * count of "broken" reports, the world's joint count and where the box ended up. Extra forces and
 * torques come from the listener's step callback, so they act again in every step. A break removes
 * the hinge component, so after one the tests ask a handle or the object and leave the old pointer
 * alone.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"

using namespace phystest;

namespace {

/// A 2 kg box hanging from a hinge to the world at its centre: the hinge carries 2 × 9.81 N.
struct Hanging {
  // No connected body is set, and that is what ties the hinge to the world. The mass is area times
  // density, 1 × 1 × 2, so another density moves the load that the break forces are chosen around.
  explicit Hanging(Sim& sim, float breakForce, float density = 2) {
    object = &sim.box("Weight", {0, 0}, {1, 1}, td::BodyType::Dynamic, density);
    joint = &object->addComponent<td::HingeJoint2D>();
    joint->breakForce = breakForce;
    listener = &object->addComponent<Listener>();
    // The handle turns false when the hinge is removed; `joint` is a plain pointer and must not be
    // used after a break.
    handle = joint;
  }
  int breaks() const { return listener->count("broken"); }
  td::Object* object;
  td::HingeJoint2D* joint;
  td::Handle<td::HingeJoint2D> handle;
  Listener* listener;
};

}  // namespace

TEST(Joints, BreakOnlyAboveTheBreakForceAndNeverAtTheUnbreakableValue) {
  struct Case {
    const char* what;
    float breakForce;
    float extraPull;  // newtons, downward, every step
    bool breaks;
  };
  // The rows bracket the load: 15 lies under 19.62 and gives way, 25 lies over it and holds. The
  // pull of 1e7 N then snaps a limit of 1e6, while kUnbreakable and infinity both withstand it.
  const Case cases[] = {
      {"load 19.6 N, break force 25", 25, 0, false},
      {"load 19.6 N, break force 15", 15, 0, true},
      {"load 10 MN, break force 1e38", td::HingeJoint2D::kUnbreakable, 1e7f, false},
      {"load 10 MN, break force 1e6", 1e6f, 1e7f, true},
      {"load 10 MN, no break force", std::numeric_limits<float>::infinity(), 1e7f, false},
  };
  for (const Case& c : cases) {
    Sim sim;
    Hanging h(sim, c.breakForce);
    // Both callbacks hold references to locals of this pass of the loop, so they must not outlive
    // it; sim.steps below is where they run.
    h.listener->onStep = [&](Listener&) { body(*h.object).addForce({0, -c.extraPull}); };
    // Zero matches no row's break force, so a handler that was not called would fail the
    // comparison below.
    float brokenAt = 0;
    h.listener->onBroken = [&](Listener&, td::HingeJoint2D& j) { brokenAt = j.breakForce; };
    sim.steps(100);
    EXPECT_EQ(h.breaks(), c.breaks ? 1 : 0) << c.what;  // reported once
    EXPECT_EQ(static_cast<bool>(h.handle), !c.breaks) << c.what;
    EXPECT_EQ(sim.physics.jointCount(), c.breaks ? 0u : 1u) << c.what;
    if (c.breaks) {
      EXPECT_EQ(brokenAt, c.breakForce) << c.what << ": the handler gets the joint before it is removed";
      EXPECT_EQ(h.object->getComponent<td::HingeJoint2D>(), nullptr) << c.what;
      EXPECT_LT(pos(*h.object).y, -1) << c.what << ": the weight fell once free";
    } else {
      EXPECT_NEAR(pos(*h.object).y, 0, 0.01f) << c.what;
    }
  }
}

TEST(Joints, BreakTorque) {
  // The break force is infinite, which leaves torque as the only cause of a break: the applied 10
  // exceeds 5 and stays under 20.
  for (float breakTorque : {5.0f, 20.0f}) {
    Sim sim;
    Hanging h(sim, std::numeric_limits<float>::infinity());
    h.joint->breakTorque = breakTorque;
    h.joint->setUseLimits(true);  // held at 0°: the limit takes the whole applied torque
    h.listener->onStep = [&](Listener&) { body(*h.object).addTorque(10); };
    sim.steps(50);
    EXPECT_EQ(h.breaks(), breakTorque < 10 ? 1 : 0) << breakTorque;
  }
}

TEST(Joints, BreakForceRaisedWhileDraggingAndRestoredAfter) {
  Sim sim;
  Hanging h(sim, 15);  // the recorded break force is below the load
  // Raised before the first step, because a hinge simulated with 15 N could not carry the 19.62 N
  // weight.
  h.joint->breakForce = 1e38f;
  sim.steps(20);
  EXPECT_EQ(h.breaks(), 0);
  h.joint->breakForce = 15;
  // One step is enough: the box already hangs with its full weight on the hinge, and the lowered
  // value counts from the next step.
  sim.steps(1);
  EXPECT_EQ(h.breaks(), 1);
  EXPECT_FALSE(h.handle);
  sim.steps(20);
  EXPECT_EQ(h.breaks(), 1);
}

TEST(Joints, DisablingRemovesTheConstraintAndEnablingRestoresTheSameHinge) {
  Sim sim;
  // Hauling the fallen box back to its anchor can load the hinge far beyond the box's weight, so a
  // finite break force could end the test early.
  Hanging h(sim, std::numeric_limits<float>::infinity());
  sim.steps(5);
  h.joint->setEnabled(false);
  EXPECT_EQ(sim.physics.jointCount(), 0u);
  // 20 steps of 0.02 s are 0.4 s of free fall, about 0.8 down, which clears the -0.5 checked next.
  sim.steps(20);
  EXPECT_LT(pos(*h.object).y, -0.5f);
  h.joint->setEnabled(true);
  sim.steps(60);
  EXPECT_EQ(sim.physics.jointCount(), 1u);
  EXPECT_LT(td::Vec2::distance(pos(*h.object), {0, 0}), 0.05f);  // back on the original anchor
  EXPECT_EQ(h.breaks(), 0);
}

TEST(Joints, MotorDrivesAndLimitsStopIt) {
  Sim sim(noGravity());
  Hanging h(sim, std::numeric_limits<float>::infinity());
  h.joint->setUseMotor(true);
  h.joint->setMotorSpeed(90);
  h.joint->setMaxMotorTorque(1000);
  // 50 steps of 0.02 s make one second, so 90 degrees per second ends near 90 degrees.
  sim.steps(50);
  EXPECT_NEAR(h.joint->jointSpeed(), 90, 0.5f);
  EXPECT_NEAR(h.joint->jointAngle(), 90, 3);
  EXPECT_NEAR(h.object->transform().angleZ(), 90, 3);

  h.joint->setUseLimits(true);
  // The hinge stands at 90 degrees, outside the new range, when the limits arrive. The reversed
  // motor needs about 67 steps of 1.8 degrees to cover the 120 degrees to -30, so 100 steps
  // suffice.
  h.joint->setLimits(-30, 30);
  h.joint->setMotorSpeed(-90);
  sim.steps(100);
  EXPECT_NEAR(h.joint->jointAngle(), -30, 1);
}

TEST(Joints, ConnectedBodiesHangTogetherAndDoNotCollide) {
  Sim sim;
  sim.ground(-20);
  td::Object& torso = sim.box("Torso", {0, 0});
  td::Object& arm = sim.box("Arm", {0.5f, 0});  // overlaps the torso by half
  auto& j = arm.addComponent<td::HingeJoint2D>();
  j.setConnectedBody(&body(torso));
  // The anchor is in the arm's own space: 0.5 - 0.25 puts the pin at world x 0.25, which is also
  // 0.25 in the torso's space. The joint works out that second anchor itself, as the last check
  // shows.
  j.setAnchor({-0.25f, 0});
  sim.steps(60);
  const td::Vec3 a = arm.transform().transformPoint({-0.25f, 0, 0});
  const td::Vec3 t = torso.transform().transformPoint({0.25f, 0, 0});
  EXPECT_LT(td::Vec3::distance(a, t), 0.02f);
  // Each centre lies 0.25 from the pin, so the two are at most 0.5 apart while the hinge holds.
  EXPECT_LT(td::Vec2::distance(pos(arm), pos(torso)), 0.6f);  // not pushed apart
  EXPECT_NEAR(j.connectedAnchor().x, 0.25f, 1e-4f);
}

TEST(Joints, ADisabledLimbControllerStillHearsLaterBreaks) {
  // A limb controller switches itself off at its first break; a later break of another of its joints
  // must still reach it.
  Sim sim;
  td::Object& part = sim.box("Neck", {0, 0}, {1, 1}, td::BodyType::Dynamic, 4);
  auto& first = part.addComponent<td::HingeJoint2D>();
  first.setAnchor({-0.4f, 0});
  first.breakForce = 15;
  auto& second = part.addComponent<td::HingeJoint2D>();
  second.setAnchor({0.4f, 0});
  second.setEnabled(false);  // the first one carries the whole 39 N
  auto& controller = part.addComponent<Listener>();
  controller.onBroken = [](Listener& self, td::HingeJoint2D&) { self.setEnabled(false); };
  sim.steps(5);
  ASSERT_EQ(controller.count("broken"), 1);
  EXPECT_FALSE(controller.enabled());
  second.setEnabled(true);
  second.breakForce = 1;
  sim.steps(2);
  EXPECT_EQ(controller.count("broken"), 2);
  EXPECT_EQ(part.getComponent<td::HingeJoint2D>(), nullptr);
}

TEST(Joints, AJointWithoutABodyOnItsObjectSaysSoOnce) {
  Sim sim;
  td::Object& o = sim.world.createObject("Lonely");
  o.addComponent<td::HingeJoint2D>();
  sim.steps(3);
  EXPECT_EQ(sim.world.log().count(
                "physics: HingeJoint2D on 'Lonely' needs a Rigidbody2D on its own object; it holds nothing"),
            1u);
  EXPECT_EQ(sim.physics.jointCount(), 0u);
}

TEST(Joints, DestroyingTheConnectedBodyLeavesTheJointHoldingNothing) {
  Sim sim;
  td::Object& torso = sim.box("Torso", {0, 0}, {1, 1}, td::BodyType::Static);
  td::Object& arm = sim.box("Arm", {1, 0});
  auto& j = arm.addComponent<td::HingeJoint2D>();
  j.setConnectedBody(&body(torso));
  j.setAnchor({-0.5f, 0});
  sim.steps(10);
  EXPECT_TRUE(j.isSimulated());
  sim.world.destroy(&torso);
  sim.steps(30);
  EXPECT_FALSE(j.isSimulated());
  // The pin was at x 0.5, half a unit from the arm's centre, so an arm still hinged there could
  // not sink below -0.5. Reaching -1 shows that the joint did not turn into a hinge to the world.
  EXPECT_LT(pos(arm).y, -1);
}
