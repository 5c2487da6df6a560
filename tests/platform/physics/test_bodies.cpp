#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "physics_fixture.h"

using namespace phystest;

TEST(Bodies, GravityScaleZeroOneAndTwoOverOneSecond) {
  // Semi-implicit steps: after n steps of h, v = g·s·n·h and y = g·s·h²·n(n+1)/2.
  for (float scale : {0.0f, 1.0f, 2.0f}) {
    Sim sim;
    td::Object& o = sim.box("Ball", {0, 0});
    body(o).gravityScale = scale;
    sim.steps(50);
    const float expectV = -9.81f * scale * 1.0f;
    const float expectY = -9.81f * scale * 0.02f * 0.02f * 50 * 51 / 2;
    EXPECT_NEAR(body(o).velocity().y, expectV, 1e-3f) << "scale " << scale;
    EXPECT_NEAR(pos(o).y, expectY, 1e-3f) << "scale " << scale;
    EXPECT_NEAR(pos(o).x, 0, 1e-6f);
  }
}

TEST(Bodies, GravityScaleChangedAtRestWakesTheBody) {
  Sim sim;
  td::Object& o = sim.box("Ball", {0, 0});
  body(o).gravityScale = 0;
  sim.steps(60);  // long enough to fall asleep
  EXPECT_FALSE(body(o).isAwake());
  body(o).gravityScale = 1;
  sim.steps(10);
  EXPECT_LT(pos(o).y, -0.1f);
}

TEST(Bodies, VelocityReplacedBeforeEachStepIsTheSpeedOfThatStep) {
  // The cursor's pull: every physics step replaces the velocity, so gravity never builds up.
  Sim sim;
  td::Object& o = sim.box("Torso", {0, 0});
  auto& l = o.addComponent<Listener>();
  l.onStep = [&](Listener&) { body(o).setVelocity({6, 0}); };
  sim.steps(10);
  EXPECT_NEAR(pos(o).x, 1.2f, 1e-4f);
  EXPECT_NEAR(body(o).velocity().x, 6, 1e-5f);
  EXPECT_NEAR(body(o).velocity().y, -9.81f * 0.02f, 1e-4f);  // one step of gravity, never more
  EXPECT_NEAR(pos(o).y, 10 * -9.81f * 0.02f * 0.02f, 1e-4f);
}

TEST(Bodies, ContinuousForceActsForOneStepAndImpulseAtOnce) {
  struct Case {
    const char* what;
    float density, mass;  // mass 0: from density (a 1×1 box)
    td::ForceMode mode;
    float expectAfterOne;
  };
  const Case cases[] = {
      {"force, mass from density", 2, 0, td::ForceMode::Force, 10 * 0.02f / 2},
      {"force, mass set", 2, 4, td::ForceMode::Force, 10 * 0.02f / 4},
      {"impulse, mass from density", 2, 0, td::ForceMode::Impulse, 10.0f / 2},
      {"impulse, mass set", 1, 5, td::ForceMode::Impulse, 10.0f / 5},
  };
  for (const Case& c : cases) {
    Sim sim(noGravity());
    td::Object& o = sim.box("Box", {0, 0}, {1, 1}, td::BodyType::Dynamic, c.density);
    body(o).setMass(c.mass);
    EXPECT_NEAR(body(o).mass(), c.mass > 0 ? c.mass : c.density, 1e-5f) << c.what;
    bool pushed = false;
    o.addComponent<Listener>().onStep = [&](Listener&) {
      if (!pushed) body(o).addForce({10, 0}, c.mode);
      pushed = true;
    };
    sim.steps(1);
    EXPECT_NEAR(body(o).velocity().x, c.expectAfterOne, 1e-5f) << c.what;
    sim.steps(3);
    EXPECT_NEAR(body(o).velocity().x, c.expectAfterOne, 1e-5f) << c.what << ": no push after the first step";
  }
}

TEST(Bodies, TorqueAndAngularImpulse) {
  Sim sim(noGravity());
  td::Object& a = sim.box("A", {0, 0});
  td::Object& b = sim.box("B", {5, 0});
  body(a).setAngularDamping(0);
  body(b).setAngularDamping(0);
  const float inertia = body(a).inertia();  // a unit square of density 1: 1/6
  EXPECT_NEAR(inertia, 1.0f / 6, 1e-4f);
  body(a).addTorque(2);
  body(b).addTorque(2, td::ForceMode::Impulse);
  EXPECT_NEAR(body(b).angularVelocity(), 2 / inertia * td::kRad2Deg, 0.1f);
  sim.steps(1);
  EXPECT_NEAR(body(a).angularVelocity(), 2 * 0.02f / inertia * td::kRad2Deg, 0.01f);
  // The pose is written back: the object turned by the step's angle.
  EXPECT_NEAR(a.transform().angleZ(), body(a).angularVelocity() * 0.02f, 1e-3f);
}

TEST(Bodies, TransformMovedByCodeMovesTheBodyAndOnlyThen) {
  Sim sim(noGravity());
  td::Object& o = sim.box("Box", {0, 0});
  body(o).setVelocity({1, 0});
  sim.steps(5);
  EXPECT_NEAR(pos(o).x, 0.1f, 1e-5f);
  o.transform().setPosition({10, 3, 0});
  o.transform().setAngleZ(90);
  sim.steps(1);
  EXPECT_NEAR(pos(o).x, 10.02f, 1e-4f);  // moved, then one step at the kept velocity
  EXPECT_NEAR(pos(o).y, 3, 1e-5f);
  EXPECT_NEAR(body(o).rotation(), 90, 1e-3f);
  EXPECT_NEAR(body(o).velocity().x, 1, 1e-5f);

  // Moving the parent of a body's object moves the body too.
  td::Object& root = sim.world.createObject("Root");
  td::Object& part = sim.box("Part", {0, 0});
  part.setParent(&root);
  sim.steps(1);
  root.transform().setPosition({-4, 0, 0});
  sim.steps(1);
  EXPECT_NEAR(body(part).position().x, -4, 1e-5f);
}

TEST(Bodies, MovesByCodeAnywhereAboveABodyReachItAfterTheHierarchyChanges) {
  // Each case moves something by code after the bodies have been simulated a while, then steps once.
  struct Case {
    const char* what;
    std::function<void(td::World&, td::Object& body, td::Object& wall)> move;
    float bodyX, wallX;  // where the body and the static wall are after the step
  } cases[] = {
      {"the body",
       [](td::World&, td::Object& b, td::Object&) {
         b.transform().setPosition({5, 0, 0});
       },
       5, 20},
      {"the wall's grandparent",
       [](td::World& w, td::Object&, td::Object&) {
         w.find("Far")->transform().setPosition({1, 0, 0});
       },
       0, 21},
      {"a new parent, after the move to it",
       [](td::World& w, td::Object& b, td::Object&) {
         td::Object& up = w.createObject("Up");
         b.setParent(&up);
         w.frame(0.02);
         up.transform().setPosition({-3, 0, 0});
       },
       -3, 20},
      {"the parent of a wall that hangs below a moving body",
       [](td::World& w, td::Object& b, td::Object& wall) {
         td::Object& arm = w.createObject("Arm", &b);
         wall.setParent(&arm);
         w.frame(0.02);
         arm.transform().setLocalPosition({2, 0, 0});
       },
       0, 22},
      {"a wall below the body, which the step moves",
       [](td::World& w, td::Object& b, td::Object& wall) {
         wall.setParent(&b);
         w.frame(0.02);
         body(b).setVelocity({50, 0});
       },
       1, 21},
  };
  for (const Case& c : cases) {
    Sim sim(noGravity());
    td::Object& far = sim.world.createObject("Far");
    td::Object& mid = sim.world.createObject("Mid", &far);
    td::Object& wall = sim.box("Wall", {20, 0}, {1, 1}, td::BodyType::Static);
    wall.setParent(&mid);
    td::Object& b = sim.box("Body", {0, 0});
    sim.steps(3);
    c.move(sim.world, b, wall);
    sim.steps(1);
    EXPECT_NEAR(body(b).position().x, c.bodyX, 1e-4f) << c.what;
    const auto at = sim.physics.overlapPoint({c.wallX, 0});
    EXPECT_TRUE(std::any_of(at.begin(), at.end(), [&](td::Collider2D* k) { return &k->object() == &wall; }))
        << c.what;
  }
}

TEST(Bodies, ALayerChangedByCodeIsSeenByTheNextStep) {
  Sim sim(noGravity());
  td::Object& coin = sim.trigger("Coin", {0, 0}, 0.5f);
  sim.steps(2);
  coin.setLayer(8);
  sim.steps(1);
  EXPECT_EQ(sim.physics.overlapPoint({0, 0}, td::LayerMask::only(8)).size(), 1u);
  EXPECT_TRUE(sim.physics.overlapPoint({0, 0}, td::LayerMask::only(0)).empty());
  // Destroyed between a touch and the next step, it leaves nothing behind for the step to look at.
  coin.transform().setPosition({3, 0, 0});
  sim.world.destroy(&coin);
  sim.steps(2);
  EXPECT_TRUE(sim.physics.overlapPoint({3, 0}).empty());
}

// Each move by code hands the body the transform's angle, whether or not that move turned it.
TEST(Bodies, EveryMoveByCodeBringsTheAngleItHasThen) {
  Sim sim(noGravity());
  td::Object& o = sim.box("Box", {0, 0});
  const struct {
    float x, angle;
    bool turn;
  } moves[] = {{0, 30, true}, {1, 30, false}, {2, -30, true}, {3, -30, false}, {4, 30, true}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.x);
    if (m.turn) o.transform().setAngleZ(m.angle);
    o.transform().setPosition({m.x, 0, 0});
    sim.steps(1);
    EXPECT_NEAR(body(o).position().x, m.x, 1e-5f);
    EXPECT_NEAR(body(o).rotation(), m.angle, 1e-3f);
  }
}

// A body below a turned, mirrored, scaled parent is written back the same, bit for bit, whether or
// not its world pose was read (and so kept) between steps.
TEST(Bodies, APoseWrittenBelowAParentIsTheSameWhetherOrNotItWasRead) {
  struct Run {
    Sim sim;
    td::Object& root = sim.world.createObject("Root");
    td::Object& part = sim.box("Part", {1, 2});
    Run() {
      root.transform().setPosition({3, -1, 0.5f});
      root.transform().setLocalRotation(td::Quat::euler(0, 180, -30));
      root.transform().setLocalScale({2, 0.5f, 1});
      part.setParent(&root);
      body(part).setAngularVelocity(90);
    }
  };
  Run read, unread;
  for (int i = 0; i < 20; ++i) {
    (void)read.part.transform().worldPose();
    read.sim.steps(1);
    unread.sim.steps(1);
    const td::Transform::Local a = read.part.transform().local(), b = unread.part.transform().local();
    ASSERT_EQ(std::memcmp(&a.position, &b.position, sizeof a.position), 0) << "step " << i;
    ASSERT_EQ(std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation), 0) << "step " << i;
  }
}

TEST(Bodies, StaticColliderMovedByCodeIsFoundWhereItIsNow) {
  Sim sim;
  td::Object& coin = sim.trigger("Coin", {0, 0}, 0.5f);
  sim.steps(1);
  coin.transform().setPosition({20, 0, 0});
  EXPECT_TRUE(sim.physics.overlapPoint({0, 0}).empty());
  ASSERT_EQ(sim.physics.overlapPoint({20, 0}).size(), 1u);
}

// A move by code reaches the body it was made to, after others left the middle of the list of bodies
// and on an object with two bodyless colliders (two hidden bodies) as well.
TEST(Bodies, MovesByCodeReachTheirBodiesAfterOthersLeaveAndWithTwoOnAnObject) {
  Sim sim;
  td::Object& a = sim.trigger("A", {0, 0}, 0.5f);
  td::Object& b = sim.trigger("B", {10, 0}, 0.5f);
  td::Object& two = sim.trigger("Two", {30, 0}, 0.5f);
  auto& second = two.addComponent<td::CircleCollider2D>();
  second.setRadius(0.25f);
  second.isTrigger = true;
  td::Object& c = sim.trigger("C", {20, 0}, 0.5f);
  sim.steps(1);
  b.setActive(false);  // leaves from the middle: the last one joined takes its place
  sim.trigger("D", {60, 0}, 0.5f);
  sim.steps(1);
  const struct {
    td::Object* o;
    float from, to;
    size_t found;
  } moves[] = {{&c, 20, -20, 1}, {&two, 30, -30, 2}, {&a, 0, 40, 1}, {&c, -20, 50, 1}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.o->name());
    m.o->transform().setPosition({m.to, 0, 0});
    sim.steps(1);
    EXPECT_TRUE(sim.physics.overlapPoint({m.from, 0}).empty());
    EXPECT_EQ(sim.physics.overlapPoint({m.to, 0}).size(), m.found);
  }
  b.setActive(true);  // back at the end, and found where it is moved to
  sim.steps(1);
  b.transform().setPosition({-10, 0, 0});
  sim.steps(1);
  EXPECT_EQ(sim.physics.overlapPoint({-10, 0}).size(), 1u);
}

TEST(Bodies, KinematicMovesAtItsVelocityAndStaticStays) {
  Sim sim;
  td::Object& k = sim.box("Mover", {0, 0}, {1, 1}, td::BodyType::Kinematic);
  td::Object& s = sim.box("Wall", {3, 0}, {1, 1}, td::BodyType::Static);
  body(k).setVelocity({0, 2});
  sim.steps(25);
  EXPECT_NEAR(pos(k).y, 1, 1e-4f);
  EXPECT_NEAR(pos(k).x, 0, 1e-6f);
  EXPECT_EQ(pos(s), td::Vec2(3, 0));
  // A body turned dynamic by code falls from the next step.
  body(s).setBodyType(td::BodyType::Dynamic);
  sim.steps(5);
  EXPECT_LT(pos(s).y, -0.01f);
}

TEST(Bodies, CollidersOnChildrenMoveWithTheBodyAndAddTheirMass) {
  Sim sim(noGravity());
  td::Object& torso = sim.world.createObject("Torso");
  auto& rb = torso.addComponent<td::Rigidbody2D>();
  torso.addComponent<td::BoxCollider2D>();  // 1 kg
  td::Object& hand = sim.world.createObject("Hand", &torso);
  hand.transform().setLocalPosition({2, 0, 0});
  hand.addComponent<td::CircleCollider2D>().setRadius(0.5f);
  EXPECT_NEAR(rb.mass(), 1 + td::kPi * 0.25f, 1e-4f);
  EXPECT_EQ(hand.getComponent<td::Collider2D>()->attachedRigidbody(), &rb);
  rb.setAngularVelocity(90);
  sim.steps(50);  // a quarter turn about the centre of mass
  ASSERT_EQ(sim.physics.overlapPoint(hand.transform().position().xy()).size(), 1u);
  EXPECT_EQ(sim.physics.overlapPoint(hand.transform().position().xy())[0]->object().name(), "Hand");

  // The hand moved by code relative to its body: its collider follows.
  hand.transform().setLocalPosition({0, 4, 0});
  sim.steps(1);
  EXPECT_EQ(sim.physics.overlapPoint(hand.transform().position().xy()).size(), 1u);
}

TEST(Bodies, ABodyAddedLaterTakesOverStaticCollidersAndTheyStayWhenItGoes) {
  Sim sim;
  sim.ground(-5);
  td::Object& o = sim.world.createObject("Crate");
  o.addComponent<td::BoxCollider2D>().setDensity(3);
  sim.steps(5);
  EXPECT_EQ(pos(o), td::Vec2(0, 0));  // static without a body
  auto& rb = o.addComponent<td::Rigidbody2D>();
  EXPECT_NEAR(rb.mass(), 3, 1e-5f);
  sim.steps(5);
  EXPECT_LT(pos(o).y, -0.01f);
  const float y = pos(o).y;
  sim.world.destroy(&rb);
  sim.steps(5);
  EXPECT_EQ(pos(o).y, y);
  EXPECT_FALSE(sim.physics.overlapPoint(pos(o)).empty());
}

TEST(Bodies, HiddenObjectsLeaveTheSimulationAndComeBack) {
  Sim sim;
  td::Object& o = sim.box("Box", {0, 0});
  sim.steps(5);
  const size_t bodies = sim.physics.bodyCount();
  o.setActive(false);
  EXPECT_EQ(sim.physics.bodyCount(), bodies - 1);
  const float y = pos(o).y;
  sim.steps(5);
  EXPECT_EQ(pos(o).y, y);
  EXPECT_TRUE(sim.physics.overlapPoint(pos(o)).empty());
  o.setActive(true);
  sim.steps(5);
  EXPECT_LT(pos(o).y, y);
}

TEST(Bodies, AMirroredObjectKeepsItsMirrorWhileItTurns) {
  Sim sim(noGravity());
  td::Object& o = sim.box("Car", {0, 0});
  o.transform().setRotation(td::Quat::euler(0, 180, 0));
  body(o).setAngularDamping(0);
  body(o).setAngularVelocity(45);
  sim.steps(50);
  const td::Vec3 e = o.transform().rotation().eulerAngles();
  EXPECT_NEAR(e.y, 180, 1e-2f);
  EXPECT_NEAR(std::fabs(o.transform().angleZ()), 45, 0.05f);
}

// Drawing between steps: a picture of each moving body part of the way from its last pose to its new
// one, with the stepped poses back afterwards as if nothing had happened.
TEST(Bodies, ShownBetweenStepsThenPutBackExactly) {
  auto scene = [](Sim& sim) {
    sim.ground(0);
    for (int i = 0; i < 4; ++i)  // a stack, so that a body the physics took as moved by code would tell
      sim.box("Crate" + std::to_string(i),
              {0.1f * static_cast<float>(i), 0.5f + 1.05f * static_cast<float>(i)});
    td::Object& root = sim.world.createObject("Ragdoll");
    td::Object& arm = sim.box("Arm", {-5, 3});
    arm.setParent(&root);
    body(arm).setAngularVelocity(200);
    td::Object& hand = sim.world.createObject("Hand", &arm);
    hand.transform().setLocalPosition({1, 0, 0});
    return &arm;
  };
  Sim shown, plain;
  td::Object* arm = scene(shown);
  scene(plain);
  shown.steps(3);
  plain.steps(3);

  const td::Vec2 before = pos(*arm);
  const float turnBefore = arm->transform().angleZ();
  shown.steps(1);
  const td::Transform::Local stepped = arm->transform().local();
  const td::Vec2 after = pos(*arm), handAfter = arm->findChild("Hand")->transform().position().xy();
  shown.physics.showBetweenSteps(0.25f);
  EXPECT_NEAR(pos(*arm).x, before.x + 0.25f * (after.x - before.x), 1e-5f);
  EXPECT_NEAR(pos(*arm).y, before.y + 0.25f * (after.y - before.y), 1e-5f);
  EXPECT_NEAR(arm->transform().angleZ(), turnBefore + 0.25f * (body(*arm).rotation() - turnBefore), 1e-3f);
  EXPECT_NE(arm->findChild("Hand")->transform().position().xy(), handAfter);  // children are carried along
  shown.physics.showStepped();
  EXPECT_EQ(arm->transform().local().position, stepped.position);
  EXPECT_EQ(arm->transform().local().stamp, stepped.stamp);
  EXPECT_EQ(pos(*arm), after);
  EXPECT_EQ(arm->findChild("Hand")->transform().position().xy(), handAfter);

  // Shown between every step from now on, the game plays exactly as the one that is never drawn.
  plain.steps(1);
  for (int i = 0; i < 60; ++i) {
    shown.steps(1);
    plain.steps(1);
    shown.physics.showBetweenSteps(static_cast<float>(i % 5) / 4.0f);
    shown.physics.showStepped();
  }
  for (const char* name : {"Crate0", "Crate3", "Arm"}) {
    EXPECT_EQ(pos(*shown.world.find(name)), pos(*plain.world.find(name))) << name;
    EXPECT_EQ(shown.world.find(name)->transform().angleZ(), plain.world.find(name)->transform().angleZ())
        << name;
  }
}
