/*
 * Checks physics components built from scene JSON, and collider outlines set by code. The first
 * tests pass a scene string to a helper that writes a small content folder, loads it into a world
 * and runs one frame. After that they look either at the components and their motion or at the
 * failure text the world kept. The later tests skip the files and work on the shared simulation
 * fixture, where an unusable shape ends up in the log instead of stopping the world.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/physics/layer_mask.h"
#include "tests/support/temp_dir.h"

using namespace phystest;

namespace {

/// A game-side behaviour with a layer mask field, as a blast radius would have.
class Blast : public td::Behaviour {
  TD_COMPONENT(Blast)
 public:
  td::LayerMask mask;
};
void Blast::reflect(td::Reflect<Blast>& r) {
  // The name given here is the key that scene files use, so the "mask" entries in the scenes below
  // depend on it.
  r.field("mask", &Blast::mask);
}
TD_DEFINE_COMPONENT(Blast)

const char* kPhysics = R"({"layers": {"0": "Default", "9": "Character", "14": "CharacterInBubble"},
                          "ignoredPairs": [["Character", "Character"]]})";

// The order in the constructor matters: the files are written before anything reads them, and the
// component types are registered before the scene that names them is loaded. A bad scene does not
// stop construction; the world is left in its failed state, so a test must check failed() before
// it looks up objects.
struct ContentWorld {
  explicit ContentWorld(const std::string& scene) {
    dir.write("physics.json", kPhysics);
    dir.write("build.json", R"({"scenes":[{"index":0,"name":"S","file":"scenes/s.json"}]})");
    dir.write("scenes/s.json", scene);
    td::World::Options o;
    o.contentDir = dir.path().string();
    world = std::make_unique<td::World>(o);
    td::registerPhysicsTypes(world->types());
    world->types().add<Blast>();
    world->loadBuildList();
    world->loadScene(0);
    world->frame(0.02);
  }
  // Declared before the world, so it is destroyed after it: the folder object outlives the world
  // that was pointed at it.
  testsupport::TempDir dir{"physics"};
  std::unique_ptr<td::World> world;
};

}  // namespace

TEST(Content, EveryComponentLoadsFromASceneAndSimulates) {
  ContentWorld cw(R"({"objects": [
    {"name": "Ground", "components": [{"type": "EdgeCollider2D", "points": [[-20, 0], [20, 0]], "friction": 0.8}]},
    {"name": "Crate", "tag": "Box", "position": [0, 2], "components": [
      {"type": "Rigidbody2D", "mass": 3, "gravityScale": 2, "linearDamping": 0.1, "angularDamping": 0.5},
      {"type": "BoxCollider2D", "size": [1, 0.5], "offset": [0, 0.25], "bounciness": 0.2, "density": 4}]},
    {"name": "Coin", "position": [3, 1], "components": [{"type": "CircleCollider2D", "radius": 0.3, "isTrigger": true}]},
    {"name": "Pivot", "position": [-6, 3], "components": [{"type": "Rigidbody2D", "bodyType": "static"}]},
    {"name": "Arm", "position": [-6, 2], "layer": 9, "components": [
      {"type": "Rigidbody2D", "freezeRotation": false},
      {"type": "CapsuleCollider2D", "size": [0.3, 1], "direction": "vertical"},
      {"type": "HingeJoint2D", "connectedBody": "Pivot", "anchor": [0, 0.5], "useLimits": true,
       "lowerAngle": -30, "upperAngle": 30, "breakForce": 500, "breakTorque": 800, "useMotor": false,
       "motorSpeed": 10, "maxMotorTorque": 5, "enableCollision": false, "autoConfigureConnectedAnchor": true,
       "connectedAnchor": [0, 0]}]},
    {"name": "Rock", "position": [8, 3], "components": [
      {"type": "Rigidbody2D", "velocity": [1, 0], "angularVelocity": 0},
      {"type": "PolygonCollider2D", "points": [[0, 0], [2, 0], [2, 2], [1, 1], [0, 2]]}]},
    {"name": "Mover", "position": [12, 3], "components": [
      {"type": "Rigidbody2D", "bodyType": "kinematic", "velocity": [0, 1]}, {"type": "CircleCollider2D"}]},
    {"name": "Tnt", "components": [{"type": "Blast", "mask": ["Character", "CharacterInBubble", 3]}]}
  ]})");
  td::World& w = *cw.world;
  // Stops here on a load error, because the lookups below use the found objects without a null
  // check.
  ASSERT_FALSE(w.failed()) << w.failure();
  auto& physics = w.service<td::PhysicsWorld>();
  EXPECT_EQ(physics.settings().layerIndex("Character"), 9);

  auto* crate = w.find("Crate")->getComponent<td::Rigidbody2D>();
  // The mass that is set wins over the one from density, which would be 1 × 0.5 × 4 = 2.
  EXPECT_EQ(crate->mass(), 3);
  EXPECT_EQ(crate->gravityScale, 2);
  EXPECT_FLOAT_EQ(crate->linearDamping(), 0.1f);
  auto* box = w.find("Crate")->getComponent<td::BoxCollider2D>();
  EXPECT_EQ(box->size(), td::Vec2(1, 0.5f));
  EXPECT_FLOAT_EQ(box->bounciness(), 0.2f);
  EXPECT_TRUE(w.find("Coin")->getComponent<td::CircleCollider2D>()->isTrigger);
  auto* hinge = w.find("Arm")->getComponent<td::HingeJoint2D>();
  EXPECT_EQ(hinge->connectedBody(), w.find("Pivot")->getComponent<td::Rigidbody2D>());
  EXPECT_EQ(hinge->breakForce, 500);
  EXPECT_TRUE(hinge->isSimulated());
  // The notch is a triangle of base 2 and height 1, so it takes an area of 1 from the 2 × 2
  // square.
  EXPECT_EQ(w.find("Rock")->getComponent<td::Rigidbody2D>()->mass(), 3);  // 4 minus the notch
  // Each entry sets the bit of its layer index. The two names get 9 and 14 from physics.json,
  // while the plain number 3 is used directly and needs no named layer.
  EXPECT_EQ(w.find("Tnt")->getComponent<Blast>()->mask.bits, (1u << 9) | (1u << 14) | (1u << 3));

  // Mover gains 0.02 per frame, so 100 frames take it from 3 to 5. Its tolerance of 1e-3 is
  // smaller than one step, so a single step too many or too few fails.
  for (int i = 0; i < 100; ++i) w.frame(0.02);
  EXPECT_NEAR(w.find("Crate")->transform().position().y, 0, 0.03f);  // the box sits on its offset
  // The anchor lies at (-6, 2.5), half a unit below the pivot. Had the connectedAnchor of [0, 0]
  // been used, the arm would be pulled up to 2.5; staying at 2 shows that the automatic setting
  // overrides it.
  EXPECT_NEAR(w.find("Arm")->transform().position().y, 2, 0.05f);    // held by the hinge
  EXPECT_NEAR(w.find("Mover")->transform().position().y, 5, 1e-3f);  // 2 s at 1 unit per second
  // Falling 3 units takes about 0.78 s, so at speed 1 the rock is past 8.5 before friction with
  // the ground can slow it.
  EXPECT_GT(w.find("Rock")->transform().position().x, 8.5f);
}

TEST(Content, BadFieldsGiveOneClearLine) {
  struct Case {
    const char* components;
    const char* message;
  };
  // Each entry pairs the component list of object 'A' with the message it must give. In the
  // crossing outline, edge 0 runs from (0, 0) to (1, 1) and edge 2 from (1, 0) to (0, 1), so they
  // meet at (0.5, 0.5).
  const Case cases[] = {
      {R"([{"type": "BoxCollider2D", "isTrigger": "yes"}])",
       "field 'isTrigger' expects true or false, got \"yes\""},
      {R"([{"type": "Rigidbody2D", "bodyType": "floaty"}])",
       "field 'bodyType' expects one of dynamic, kinematic, static, got \"floaty\""},
      {R"([{"type": "BoxCollider2D", "size": [0, 1]}])",
       "field 'size' expects a size [width, height] above 0, got [0,1]"},
      {R"([{"type": "CircleCollider2D", "radius": 0}])", "field 'radius' expects a number above 0, got 0"},
      {R"([{"type": "CircleCollider2D", "density": -1}])",
       "field 'density' expects a number of at least 0, got -1"},
      {R"([{"type": "Rigidbody2D", "mass": -2}])", "field 'mass' expects a number of at least 0, got -2"},
      {R"([{"type": "HingeJoint2D", "breakForce": -5}])",
       "field 'breakForce' expects a number of at least 0, got -5"},
      {R"([{"type": "PolygonCollider2D", "points": [[0, 0], [1, 1], [1, 0], [0, 1]]}])",
       "field 'points' is not a usable outline: it crosses itself (edges 0 and 2)"},
      {R"([{"type": "PolygonCollider2D", "points": [[0, 0], [1, 0]]}])",
       "field 'points' is not a usable outline: it needs at least 3 points, got 2"},
      {R"([{"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [2, 0]]}])",
       "field 'points' is not a usable outline: it encloses no area"},
      {R"([{"type": "EdgeCollider2D", "points": [[0, 0]]}])",
       "field 'points' is not a usable edge chain: it needs at least 2 points, got 1"},
      {R"([{"type": "EdgeCollider2D", "points": [[0, 0], [0, 0.001]]}])",
       "field 'points' is not a usable edge chain: it has points 0 and 1 at (0, 0) closer than 0.01"},
      {R"([{"type": "EdgeCollider2D", "points": [[0, 0], "up"]}])",
       "field 'points' expects a list of points [[x, y], ...], got \"up\" in it"},
      {R"([{"type": "CapsuleCollider2D", "direction": "sideways"}])",
       "field 'direction' expects one of vertical, horizontal, got \"sideways\""},
      {R"([{"type": "HingeJoint2D", "connectedBody": "Nobody"}])",
       "field 'connectedBody' refers to 'Nobody', which does not exist"},
      {R"([{"type": "HingeJoint2D", "connectedBody": "Plain"}])",
       "field 'connectedBody' refers to 'Plain', which has no component of the field's type"},
      {R"([{"type": "Blast", "mask": ["Character", "Nope"]}])",
       "field 'mask' names an unknown layer \"Nope\""},
      {R"([{"type": "Blast", "mask": "Character"}])",
       "field 'mask' expects layer bits or a list of layer names, got \"Character\""},
      {R"([{"type": "Collider2D"}])", "unknown component class 'Collider2D'"},
  };
  for (const Case& c : cases) {
    // 'Plain' has no components, which gives the hinge case an object that exists but has no body
    // to connect to.
    ContentWorld cw(std::string(R"({"objects": [{"name": "Plain"}, {"name": "A", "components": )") +
                    c.components + "}]}");
    td::World& w = *cw.world;
    ASSERT_TRUE(w.failed()) << c.components;
    // The whole text is compared, so the file path and object name in front are part of what is
    // checked.
    EXPECT_EQ(w.failure(), std::string("content/scenes/s.json: object 'A': ") + c.message) << c.components;
  }
}

TEST(Content, ShapeValuesSetByCodeThatCannotBeSimulatedAreReported) {
  Sim sim;
  td::Object& o = sim.world.createObject("Flat");
  o.addComponent<td::PolygonCollider2D>().setPoints({{0, 0}, {1, 0}, {2, 0}});
  td::Object& tiny = sim.world.createObject("Tiny");
  tiny.transform().setLocalScale({0.001f, 0.001f, 1});
  tiny.addComponent<td::BoxCollider2D>();
  sim.steps(2);
  // Two steps have run, yet the line is there once: a shape that stays bad is not reported again
  // at every step.
  EXPECT_EQ(sim.world.log().count("physics: PolygonCollider2D on 'Flat' is not a usable outline: it encloses "
                                  "no area; it is left out"),
            1u);
  EXPECT_EQ(sim.world.log().count("physics: BoxCollider2D on 'Tiny' has a piece too small or too thin to "
                                  "simulate; the piece is left out"),
            1u);
  // Fixed by code: the collider joins.
  o.getComponent<td::PolygonCollider2D>()->setPoints({{0, 0}, {1, 0}, {1, 1}});
  sim.steps(1);
  // The new triangle covers the area below the diagonal y = x, so (0.8, 0.2) is inside it.
  EXPECT_EQ(sim.physics.overlapPoint({0.8f, 0.2f}).size(), 1u);
}

TEST(Content, ConcaveOutlinesAreSplitIntoPiecesThatCoverThem) {
  Sim sim;
  td::Object& o = sim.world.createObject("U");
  // A U shape: the notch between the arms is empty.
  o.addComponent<td::PolygonCollider2D>().setPoints(
      {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
  // No step runs between setting the points and these queries, so the new shape must be found
  // without one. The points probe the left arm, the right arm, the base and then the empty notch.
  EXPECT_EQ(sim.physics.overlapPoint({0.5f, 2.5f}).size(), 1u);
  EXPECT_EQ(sim.physics.overlapPoint({2.5f, 2.5f}).size(), 1u);
  EXPECT_EQ(sim.physics.overlapPoint({1.5f, 0.5f}).size(), 1u);
  EXPECT_TRUE(sim.physics.overlapPoint({1.5f, 2}).empty());
  td::Object& rb = sim.world.createObject("Body");
  rb.addComponent<td::Rigidbody2D>();
  rb.addComponent<td::PolygonCollider2D>().setPoints(o.getComponent<td::PolygonCollider2D>()->points());
  // The 3 × 3 square less the 1 × 2 notch leaves 7. Pieces that overlapped or left a gap would
  // change this sum, which the point queries alone could miss.
  EXPECT_NEAR(rb.getComponent<td::Rigidbody2D>()->mass(), 7, 1e-3f);
}
