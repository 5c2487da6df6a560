#include <gtest/gtest.h>

#include <algorithm>

#include "physics_fixture.h"

using namespace phystest;

TEST(Contacts, CollisionEnterComesAfterTheStepToBothSidesWithTheOtherSide) {
  Sim sim;
  td::Object& ground = sim.ground();
  auto& gl = ground.addComponent<Listener>();
  td::Object& crate = sim.box("Crate", {0, 1});
  crate.setTag("Box");
  auto& cl = crate.addComponent<Listener>();
  cl.noteSteps = true;
  sim.steps(40);

  ASSERT_EQ(cl.collisions("Ground"), 1);
  ASSERT_EQ(gl.collisions("Crate"), 1);
  // The message arrived between two steps: after the simulation of the step that made the contact.
  auto it = std::find(cl.journal.begin(), cl.journal.end(), "enter:Ground");
  ASSERT_NE(it, cl.journal.begin());
  EXPECT_EQ(*(it - 1), "step");

  const Hit& onCrate = cl.hits[0];
  EXPECT_EQ(onCrate.tag, "Untagged");
  EXPECT_FALSE(onCrate.otherHasBody);  // the ground has no body
  EXPECT_GE(onCrate.contacts, 1);
  EXPECT_NEAR(onCrate.point.y, 0, 0.05f);
  EXPECT_NEAR(onCrate.normal.y, -1, 1e-3f);      // from the crate toward the ground
  EXPECT_LT(onCrate.relativeVelocity.y, -2.0f);  // it was falling onto the ground
  const Hit& onGround = gl.hits[0];
  EXPECT_EQ(onGround.tag, "Box");
  EXPECT_TRUE(onGround.otherHasBody);
  EXPECT_NEAR(onGround.normal.y, 1, 1e-3f);
  EXPECT_NEAR(onGround.relativeVelocity.y, -onCrate.relativeVelocity.y, 1e-4f);
}

TEST(Contacts, OneEnterPerTouchEvenForCollidersMadeOfSeveralPieces) {
  Sim sim;
  sim.ground();
  td::Object& pill = sim.world.createObject("Pill");
  pill.transform().setPosition({0, 1, 0});
  pill.transform().setAngleZ(90);  // lying down: the box part and both round ends can touch
  pill.addComponent<td::Rigidbody2D>();
  pill.addComponent<td::CapsuleCollider2D>().setSize({0.5f, 2});
  auto& l = pill.addComponent<Listener>();
  sim.steps(100);
  EXPECT_EQ(l.collisions("Ground"), 1);
  EXPECT_NEAR(pill.transform().position().y, 0.25f, 0.03f);
}

TEST(Contacts, BodyObjectHearsAboutCollidersOnItsChildren) {
  Sim sim;
  sim.ground();
  td::Object& car = sim.world.createObject("Car");
  car.transform().setPosition({0, 2, 0});
  car.addComponent<td::Rigidbody2D>();
  auto& carListener = car.addComponent<Listener>();
  td::Object& wheel = sim.world.createObject("Wheel", &car);
  wheel.transform().setLocalPosition({0, -1, 0});
  wheel.addComponent<td::CircleCollider2D>().setRadius(0.4f);
  auto& wheelListener = wheel.addComponent<Listener>();
  sim.steps(60);
  EXPECT_EQ(carListener.collisions("Ground"), 1);
  EXPECT_EQ(wheelListener.collisions("Ground"), 1);
}

TEST(Contacts, TriggerEnterFiresOncePerOverlapAndCountsByTag) {
  // A coin counts entries of colliders tagged "Player"; a limb that lost its tag is ignored.
  Sim sim(noGravity());
  td::Object& coin = sim.trigger("Coin", {0, 0}, 0.5f);
  int paid = 0;
  auto& cl = coin.addComponent<Listener>();
  cl.onEnter = [&](Listener&, td::Collider2D& other) { paid += other.object().compareTag("Player") ? 2 : 0; };
  td::Object& torso = sim.box("Torso", {-3, 0}, {0.5f, 0.5f});
  torso.setTag("Player");
  td::Object& arm = sim.box("Arm", {-3, 0.6f}, {0.5f, 0.5f});  // clear of the torso, still through the coin
  auto& torsoListener = torso.addComponent<Listener>();

  body(torso).setVelocity({5, 0});
  body(arm).setVelocity({5, 0});
  sim.steps(60);  // through the coin and out again
  EXPECT_EQ(cl.enters("Torso"), 1);
  EXPECT_EQ(cl.exits("Torso"), 1);
  EXPECT_EQ(cl.enters("Arm"), 1);
  EXPECT_EQ(torsoListener.enters("Coin"), 1);  // the entering side hears it too
  EXPECT_EQ(paid, 2);

  // Resting inside: still one entry. Back out and in again: a second entry.
  body(torso).setVelocity({0, 0});
  body(arm).setVelocity({0, 0});
  torso.transform().setPosition({0, 0, 0});
  sim.steps(30);
  EXPECT_EQ(cl.enters("Torso"), 2);
  EXPECT_EQ(paid, 4);
}

TEST(Contacts, SwitchingAColliderOffEndsItsOverlapAndOnStartsANewOne) {
  Sim sim(noGravity());
  td::Object& zone = sim.trigger("Zone", {0, 0}, 2);
  auto& zl = zone.addComponent<Listener>();
  td::Object& ball = sim.box("Ball", {0, 0});
  sim.steps(2);
  ASSERT_EQ(zl.enters("Ball"), 1);
  ball.getComponent<td::BoxCollider2D>()->setEnabled(false);
  sim.steps(2);
  EXPECT_EQ(zl.exits("Ball"), 1);
  ball.getComponent<td::BoxCollider2D>()->setEnabled(true);
  sim.steps(2);
  EXPECT_EQ(zl.enters("Ball"), 2);

  // Made a trigger at run time, as the cursor does with its own collider.
  td::Object& cursor = sim.world.createObject("Effector");
  cursor.transform().setPosition({8, 8, 0});
  cursor.addComponent<td::CircleCollider2D>().setRadius(0.3f);
  auto& cursorListener = cursor.addComponent<Listener>();
  sim.steps(1);
  cursor.getComponent<td::CircleCollider2D>()->isTrigger =
      zone.getComponent<td::CircleCollider2D>()->isTrigger;
  cursor.transform().setPosition({0, 0, 0});
  sim.steps(2);
  EXPECT_EQ(cursorListener.enters("Ball"), 1);
  EXPECT_EQ(cursorListener.collisions("Ball"), 0);
}

TEST(Contacts, DisabledBehavioursStillReceiveMessages) {
  Sim sim;
  sim.ground();
  td::Object& crate = sim.box("Crate", {0, 1});
  auto& l = crate.addComponent<Listener>();
  l.setEnabled(false);
  sim.steps(40);
  EXPECT_EQ(l.collisions("Ground"), 1);

  // A hidden object hears nothing: its colliders are out of the simulation.
  td::Object& zone = sim.trigger("Zone", {5, 0}, 1);
  auto& zl = zone.addComponent<Listener>();
  zone.setActive(false);
  sim.box("Ball", {5, 0});
  sim.steps(5);
  EXPECT_EQ(zl.enters("Ball"), 0);
}

TEST(Contacts, DestroyingObjectsInsideHandlersIsSafe) {
  Sim sim;
  td::Object& ground = sim.ground();
  auto& gl = ground.addComponent<Listener>();
  // The ground removes whatever lands on it; three crates land in the same step.
  gl.onHit = [&](Listener& self, const td::Collision2D& c) { self.world().destroy(c.object); };
  std::vector<Listener*> crates;
  for (int i = 0; i < 3; ++i) {
    td::Object& c = sim.box("Crate" + std::to_string(i), {static_cast<float>(i) * 2, 1});
    crates.push_back(&c.addComponent<Listener>());
    // Each crate also destroys its neighbour when it lands: messages about destroyed ones are dropped.
    crates.back()->onHit = [&sim, i](Listener& self, const td::Collision2D&) {
      if (td::Object* next = sim.world.find("Crate" + std::to_string((i + 1) % 3)))
        self.world().destroy(next);
    };
  }
  // A coin that removes itself on the first entry, entered by two bodies in the same step.
  td::Object& coin = sim.trigger("Coin", {10, 10}, 1);
  int coinEntries = 0;
  coin.addComponent<Listener>().onEnter = [&](Listener& self, td::Collider2D&) {
    ++coinEntries;
    self.world().destroy(&self.object());
  };
  body(sim.box("P1", {9.4f, 10})).gravityScale = 0;
  body(sim.box("P2", {10.6f, 10})).gravityScale = 0;
  sim.steps(60);
  EXPECT_EQ(sim.world.find("Crate0"), nullptr);
  EXPECT_EQ(sim.world.find("Crate1"), nullptr);
  EXPECT_EQ(sim.world.find("Crate2"), nullptr);
  EXPECT_LE(gl.journal.size(), 3u);
  EXPECT_EQ(coinEntries, 1);
  EXPECT_EQ(sim.world.find("Coin"), nullptr);
  sim.steps(5);  // nothing left over from the destroyed ones
}

TEST(Contacts, TemplateCopiesEachGetTheirOwnBodies) {
  Sim sim;
  sim.ground();
  sim.world.addTemplate("crate", nlohmann::json::parse(R"({
    "name": "Crate", "components": [{"type": "Rigidbody2D"}, {"type": "BoxCollider2D"}, {"type": "Listener"}]})"));
  td::Template& t = sim.world.loadTemplate("crate");
  td::Object* a = sim.world.instantiate(t, {0, 2, 0});
  td::Object* b = sim.world.instantiate(t, {5, 4, 0});
  sim.steps(1);
  const size_t before = sim.physics.bodyCount();
  sim.steps(80);
  EXPECT_EQ(sim.physics.bodyCount(), before);
  EXPECT_NEAR(pos(*a).y, 0.5f, 0.03f);
  EXPECT_NEAR(pos(*b).y, 0.5f, 0.03f);
  EXPECT_NEAR(pos(*b).x, 5, 1e-3f);
  EXPECT_EQ(a->getComponent<Listener>()->collisions("Ground"), 1);
  EXPECT_EQ(b->getComponent<Listener>()->collisions("Ground"), 1);
}
