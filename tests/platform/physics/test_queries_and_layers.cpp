/*
 * Checks which colliders the physics world finds, which layers touch, how settings are read and
 * what the debug view reports. The query tests place colliders and compare the names found, order
 * included, without taking a step. The layer tests switch layers or the collision matrix between
 * runs of steps and read the outcome from listener counts and resting heights. The settings tests
 * load the game's own file or write a small one to a temporary folder, where a mistake must show
 * up as the world's failure text.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/core/content_reader.h"
#include "tests/support/temp_dir.h"

using namespace phystest;

namespace {

// Keeps the order and any duplicates of the query result, so comparing with a list of names checks
// both along with the members.
std::vector<std::string> names(const std::vector<td::Collider2D*>& cs) {
  std::vector<std::string> out;
  for (auto* c : cs) out.push_back(c->object().name());
  return out;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(Queries, OverlapCircleWithAndWithoutAMaskInJoiningOrder) {
  Sim sim(noGravity());
  td::Object& a = sim.box("A", {0, 0}, {1, 1}, td::BodyType::Static);
  td::Object& b = sim.trigger("B", {1, 0}, 0.3f);
  b.setLayer(3);
  td::Object& c = sim.world.createObject("C");
  c.transform().setPosition({-1, 0, 0});
  c.setLayer(5);
  c.addComponent<td::Rigidbody2D>();
  c.addComponent<td::CapsuleCollider2D>();  // three pieces, found once
  sim.box("D", {10, 0});
  // The holder's own box starts at y 4.5, out of reach of the circles below; just its child comes
  // near them.
  td::Object& holder = sim.box("Holder", {0, 5});
  td::Object& e = sim.world.createObject("E", &holder);
  // This is a world position: E sits at (0, 1), within the circles. Taken relative to the holder
  // it would be at (0, 6) and no query here would find it.
  e.transform().setPosition({0, 1, 0});
  e.setLayer(3);
  e.addComponent<td::CircleCollider2D>().setRadius(0.2f);
  sim.ground(-1.5f, 5);  // an edge: found by circles that reach it

  // No step is taken in this test, so new objects, switched colliders and changed layers have to
  // be visible to queries without one. Radius 2 reaches the ground edge 1.5 below the centre,
  // radius 1.4 does not.
  EXPECT_EQ(names(sim.physics.overlapCircle({0, 0}, 2)), (Names{"A", "B", "C", "E", "Ground"}));
  EXPECT_EQ(names(sim.physics.overlapCircle({0, 0}, 1.4f)), (Names{"A", "B", "C", "E"}));
  // B and E are both on layer 3. E is matched by its own layer and reported by its own name,
  // although it is a child of Holder, which stays on layer 0.
  EXPECT_EQ(names(sim.physics.overlapCircle({0, 0}, 2, td::LayerMask::only(3))), (Names{"B", "E"}));
  EXPECT_EQ(names(sim.physics.overlapCircle({0, 0}, 2, td::LayerMask::only(0).with(5))),
            (Names{"A", "C", "Ground"}));
  // The last argument leaves triggers out when false, which drops B. The empty braces are the
  // default mask and let every layer used here through, unlike none() below.
  EXPECT_EQ(names(sim.physics.overlapCircle({0, 0}, 2, {}, false)), (Names{"A", "C", "E", "Ground"}));
  EXPECT_TRUE(sim.physics.overlapCircle({0, 0}, 2, td::LayerMask::none()).empty());
  // A circle of radius zero still works and acts as a point test.
  EXPECT_EQ(names(sim.physics.overlapCircle({-1, 0.4f}, 0)), (Names{"C"}));

  // The order stays the order of joining: switching A off and on keeps its place; a newcomer goes last.
  sim.box("G", {0.5f, -0.5f});
  a.getComponent<td::BoxCollider2D>()->setEnabled(false);
  EXPECT_EQ(names(sim.physics.overlapCircle({0, 0}, 1.4f)), (Names{"B", "C", "E", "G"}));
  a.getComponent<td::BoxCollider2D>()->setEnabled(true);
  EXPECT_EQ(names(sim.physics.overlapCircle({0, 0}, 1.4f)), (Names{"A", "B", "C", "E", "G"}));
  // A layer changed by code counts for queries at once.
  a.setLayer(7);
  EXPECT_EQ(names(sim.physics.overlapCircle({0, 0}, 1.4f, td::LayerMask::only(7))), (Names{"A"}));
}

TEST(Queries, OverlapPoint) {
  Sim sim(noGravity());
  td::Object& a = sim.box("A", {0, 0}, {2, 2}, td::BodyType::Static);
  sim.trigger("Zone", {0.5f, 0}, 1);
  sim.ground(0, 5);
  EXPECT_EQ(names(sim.physics.overlapPoint({-0.9f, 0.9f})), (Names{"A"}));
  // The zone's centre is (0.5, 0), so this point is 0.2 from it and inside the box too. The point
  // before is about 1.66 away, outside the zone's radius of 1.
  EXPECT_EQ(names(sim.physics.overlapPoint({0.5f, 0.2f})), (Names{"A", "Zone"}));
  EXPECT_EQ(names(sim.physics.overlapPoint({0.5f, 0.2f}, {}, false)), (Names{"A"}));
  EXPECT_EQ(names(sim.physics.overlapPoint({3, 0})), Names{});  // edges have no inside
  EXPECT_TRUE(a.getComponent<td::Collider2D>()->overlapPoint({-0.9f, -0.9f}));
  EXPECT_FALSE(a.getComponent<td::Collider2D>()->overlapPoint({1.1f, 0}));
}

TEST(Layers, ALayerSwitchStartsOrStopsACollisionFromTheNextStep) {
  td::PhysicsSettings s;
  s.layerNames[1] = "Ghost";
  // The pair is given by index; the name set above plays no part in what collides.
  s.setCollides(1, 0, false);
  Sim sim(s);
  td::Object& ground = sim.ground();
  auto& gl = ground.addComponent<Listener>();

  // Falls through while on the ghost layer.
  td::Object& ghost = sim.box("Ghost", {-10, 1});
  ghost.setLayer(1);
  // Sits in the ground on the ghost layer; switched to a colliding layer it is pushed out.
  td::Object& sunk = sim.box("Sunk", {0, 0.3f});
  sunk.setLayer(1);
  // Without gravity nothing but a contact can move this box. Its lower face is at 0.3 - 0.5 =
  // -0.2, so it is already 0.2 deep when its layer starts to collide.
  body(sunk).gravityScale = 0;
  // Rests on the ground, then switches to the ghost layer and drops through.
  td::Object& rest = sim.box("Rest", {10, 0.6f});
  // 40 steps are 0.8 s, in which the ghost falls about 3 from y 1, while the resting box drops 0.1
  // and settles with its centre just over half its height.
  sim.steps(40);
  EXPECT_LT(pos(ghost).y, -1.5f);
  EXPECT_EQ(gl.collisions("Ghost"), 0);
  EXPECT_NEAR(pos(sunk).y, 0.3f, 1e-4f);
  EXPECT_NEAR(pos(rest).y, 0.51f, 0.02f);
  ASSERT_EQ(gl.collisions("Rest"), 1);

  sunk.setLayer(0);
  rest.setLayer(1);
  EXPECT_EQ(gl.collisions("Sunk"), 0);  // nothing before the next step
  sim.steps(1);
  EXPECT_EQ(gl.collisions("Sunk"), 1);
  // The sunk box needs several steps to come out: the contact is reported after one, but the
  // overlap is resolved gradually towards y 0.5.
  sim.steps(30);
  EXPECT_GT(pos(sunk).y, 0.45f);
  EXPECT_LT(pos(rest).y, -0.5f);

  // The matrix itself can change at run time.
  sim.physics.setLayersCollide(1, 0, true);
  td::Object& late = sim.box("Late", {20, 0.6f});
  late.setLayer(1);
  sim.steps(30);
  EXPECT_NEAR(pos(late).y, 0.51f, 0.02f);
  // The box is already resting when the pair is switched off, so an existing contact has to end as
  // well, not just new ones be refused.
  sim.physics.setLayersCollide(1, 0, false);
  sim.steps(30);
  EXPECT_LT(pos(late).y, -0.5f);
}

TEST(Layers, CollidersOnChildObjectsAndBodiesSwitchedOffFollowTheirObjectsLayer) {
  td::PhysicsSettings s;
  s.setCollides(1, 0, false);
  Sim sim(s);
  sim.ground();
  // A torso resting on the ground inside a bubble that does not touch the level yet.
  td::Object& torso = sim.box("Torso", {0, 0.6f});
  td::Object& bubble = sim.world.createObject("Bubble", &torso);
  bubble.setLayer(1);
  // The bubble hangs on the torso and moves with it. With the torso at 0.51 its lowest point is
  // 0.51 - 1.5, about 1 under the ground, which is harmless while layers 1 and 0 ignore each
  // other.
  bubble.addComponent<td::CircleCollider2D>().setRadius(1.5f);
  sim.steps(40);
  EXPECT_NEAR(pos(torso).y, 0.51f, 0.02f);
  bubble.setLayer(0);  // the bubble comes up: it stands on the ground and lifts the torso
  sim.steps(60);
  // Now the bubble's radius of 1.5 carries the weight in place of the box's half height of 0.5, so
  // the torso settles one unit higher.
  EXPECT_NEAR(pos(torso).y, 1.51f, 0.05f);
  bubble.setLayer(1);
  sim.steps(60);
  EXPECT_NEAR(pos(torso).y, 0.51f, 0.02f);

  // A layer changed while the body was switched off counts when it is back.
  body(torso).setEnabled(false);
  torso.setLayer(1);
  sim.steps(2);
  body(torso).setEnabled(true);
  sim.steps(30);
  EXPECT_LT(pos(torso).y, -0.5f);
}

TEST(Layers, LeavingATriggersLayersEndsTheOverlap) {
  td::PhysicsSettings s;
  s.setCollides(2, 4, false);
  Sim sim(s);
  td::Object& zone = sim.trigger("Zone", {0, 0}, 2);
  zone.setLayer(4);
  auto& zl = zone.addComponent<Listener>();
  td::Object& ball = sim.box("Ball", {0, 0});
  // The ball stays at the zone's centre throughout, so the exit and the second enter can come only
  // from the layer changes.
  body(ball).gravityScale = 0;
  sim.steps(2);
  ASSERT_EQ(zl.enters("Ball"), 1);
  ball.setLayer(2);
  sim.steps(2);
  EXPECT_EQ(zl.exits("Ball"), 1);
  ball.setLayer(0);
  sim.steps(2);
  EXPECT_EQ(zl.enters("Ball"), 2);
}

// Reads the physics settings that ship with the game. The throw turns a missing file into a test
// failure with a message, before the empty result could be dereferenced.
td::PhysicsSettings shippedSettings() {
  const auto text = td::FolderContent(TUGDOLL_CONTENT_DIR).read("physics.json");
  if (!text) throw std::runtime_error("content/physics.json: cannot open the file");
  return td::PhysicsSettings::fromText(*text, "content/physics.json");
}

TEST(Settings, TheGameFileNamesTheCharacterLayersAndWhatTheyTouch) {
  const td::PhysicsSettings s = shippedSettings();
  EXPECT_EQ(s.gravity, td::Vec2(0, -9.81f));
  EXPECT_DOUBLE_EQ(s.stepLength, 0.02);
  EXPECT_EQ(s.velocityIterations, 8);
  EXPECT_EQ(s.positionIterations, 3);
  const int character = s.layerIndex("Character"), bubble = s.layerIndex("CharacterInBubble");
  EXPECT_EQ(character, 9);
  EXPECT_EQ(bubble, 14);
  EXPECT_TRUE(s.collides(character, 0));
  EXPECT_TRUE(s.collides(bubble, 0));
  EXPECT_TRUE(s.collides(character, 3));  // unnamed layers behave like the default
  EXPECT_FALSE(s.collides(character, character));
  EXPECT_FALSE(s.collides(character, bubble));
  EXPECT_FALSE(s.collides(bubble, bubble));
  EXPECT_FALSE(s.collides(s.layerIndex("Debris"), character));
  EXPECT_TRUE(s.collides(s.layerIndex("Debris"), 0));

  // A world with a content folder reads it and takes its step length.
  testsupport::TempDir dir{"physics"};
  // Both values differ from the shipped 0.02 and -9.81, so finding them proves that this file was
  // read.
  dir.write("physics.json", R"({"stepLength": 0.01, "gravity": [0, -5]})");
  td::World::Options o;
  o.contentDir = dir.path().string();
  td::World w(o);
  // The service is asked for before the step length is checked, so the check does not depend on
  // whether the world or the service reads the file.
  auto& physics = w.service<td::PhysicsWorld>();
  EXPECT_DOUBLE_EQ(w.time().stepLength, 0.01);
  EXPECT_EQ(physics.settings().gravity, td::Vec2(0, -5));
}

TEST(Settings, ALayerIsFoundByTheNameTheGameFileGivesIt) {
  const td::PhysicsSettings s = shippedSettings();
  EXPECT_EQ(s.layerNamed("Character"), 9);
  EXPECT_EQ(s.layerNamed("CharacterInBubble"), 14);
  EXPECT_EQ(s.layerNamed("Default"), 0);
  // The second name differs from a real one only in the case of its first letter, so the lookup
  // has to be case-sensitive.
  for (const char* missing : {"Charakter", "character", ""}) {
    try {
      s.layerNamed(missing);
      ADD_FAILURE() << "no error for \"" << missing << "\"";
    } catch (const td::ContentError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("physics layer \"") + missing + "\" is not named in content/physics.json");
    }
  }
}

TEST(Settings, BadSettingsGiveOneClearLine) {
  struct Case {
    const char* doc;
    const char* message;
  };
  // Each document holds one mistake, so the expected message can name the exact key or entry at
  // fault. The last one is cut off in the middle and is not JSON at all.
  const Case cases[] = {
      {R"({"gravity": [0]})", "content/physics.json: 'gravity' expects [x, y], got [0]"},
      {R"({"stepLength": 0})",
       "content/physics.json: 'stepLength' expects seconds between 0.001 and 0.1, got 0"},
      {R"({"velocityIterations": 2.5})",
       "content/physics.json: 'velocityIterations' expects a whole number 1..100, got 2.5"},
      {R"({"layers": {"40": "Far"}})", "content/physics.json: 'layers.40' is not a layer index 0..31"},
      {R"({"layers": {"1": "A", "2": "A"}})",
       "content/physics.json: 'layers.2' repeats the layer name \"A\""},
      {R"({"ignoredPairs": [["Nope", 0]]})",
       "content/physics.json: 'ignoredPairs[0]' names an unknown layer \"Nope\""},
      {R"({"ignoredPairs": [[1, 2, 3]]})",
       "content/physics.json: 'ignoredPairs[0]' expects [layer, layer], got [1,2,3]"},
      {R"({"gravty": [0, 1]})", "content/physics.json: unknown key 'gravty'"},
      {R"({"gravity": [0, 1)", "content/physics.json: parse error"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir{"physics"};
    dir.write("physics.json", c.doc);
    td::World::Options o;
    o.contentDir = dir.path().string();
    td::World w(o);
    w.service<td::PhysicsWorld>();
    // The error is kept by the world and does not reach the test as an exception. The assertion
    // stops here when there is none, as the checks below read its text.
    ASSERT_TRUE(w.failed()) << c.doc;
    // Just the start is compared, since a parse error goes on with details that the table does not
    // spell out.
    EXPECT_EQ(w.failure().substr(0, std::string(c.message).size()), c.message) << c.doc;
    EXPECT_EQ(w.failure().find('\n'), std::string::npos) << c.doc;
  }
}

TEST(DebugView, OutlinesAndJointLoads) {
  Sim sim;
  sim.ground(-3, 5);
  sim.box("Crate", {0, 0}, {2, 1}, td::BodyType::Static);
  sim.trigger("Coin", {4, 4}, 0.5f);
  td::Object& weight = sim.box("Weight", {-4, 0}, {1, 1}, td::BodyType::Dynamic, 2);
  // The break force is 39.24 N and the weight 19.62 N, so the view should report a load of 19.62 /
  // 39.24 = 0.5: a fraction of the break force, not newtons.
  weight.addComponent<td::HingeJoint2D>().breakForce = 2 * 2 * 9.81f;  // carries half of it
  td::Object& other = sim.box("Other", {-8, 0});
  other.addComponent<td::HingeJoint2D>();
  sim.steps(3);

  td::PhysicsDebugView view;
  sim.physics.debugView(view);
  ASSERT_EQ(view.shapes.size(), 5u);  // an edge is drawn once, though it collides on both sides
  size_t edges = 0, triggers = 0, dynamic = 0;
  // Outlines share one array of points and each shape names its slice by first and count, so a
  // slice must end within the array. The comparisons add 0 or 1 to their counters.
  for (auto& s : view.shapes) {
    edges += !s.closed;
    triggers += s.kind == td::PhysicsDebugView::ShapeKind::Trigger;
    dynamic += s.kind == td::PhysicsDebugView::ShapeKind::Dynamic;
    ASSERT_LE(s.first + s.count, view.points.size());
  }
  EXPECT_EQ(edges, 1u);
  EXPECT_EQ(triggers, 1u);
  EXPECT_EQ(dynamic, 2u);
  ASSERT_EQ(view.joints.size(), 2u);
  // The order of the joints is not assumed: whichever entry is breakable is taken for the
  // weight's.
  const auto& breakable = view.joints[0].breakable ? view.joints[0] : view.joints[1];
  const auto& plain = view.joints[0].breakable ? view.joints[1] : view.joints[0];
  EXPECT_NEAR(breakable.load, 0.5f, 0.01f);
  EXPECT_NEAR(breakable.anchor.x, -4, 1e-3f);
  EXPECT_FALSE(plain.breakable);
  // This hinge also carries a box, but without a break force there is nothing to measure against,
  // so its load reads 0.
  EXPECT_EQ(plain.load, 0);
}
