// The cost of the physics module over the simulation itself: one level-sized world (a ragdoll of 7 parts
// and 6 breakable hinges dragged through it, a 200 m ground, 60 crates, 40 obstacles, 100 coin triggers,
// 10 movers) stepped through the engine (objects, transform sync, contact messages, break checks) and the
// same world built with plain Box2D calls. The two run in turns; the last line is the ratio of medians.
// It is the physics module's own floor, on a synthetic world without interface, animation or game code:
// what a level frame costs against its step is bench-level's figure.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/circle_collider_2d.h"
#include "platform/physics/edge_collider_2d.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody_2d.h"

namespace {

constexpr float kStep = 0.02f;
// At 6 units per second these steps carry the cursor 180 units, less than the 190 it covers before
// turning, so it never comes back over a stretch already crossed within a run.
constexpr int kStepsPerRun = 1500;  // 30 s of play: the ragdoll crosses most of the level
constexpr int kRounds = 12;
constexpr int kCharacterLayer = 9;
// Set on the engine's hinges only; the Box2D build has no break check, so that work counts as part
// of the engine's cost.
constexpr float kBreakForce = 5e4f;

// ---- the level, as plain data both builds read ----

struct Box {
  // Full width and height. Box2D's SetAsBox takes half extents, so the plain build halves them.
  td::Vec2 at, size;
};
struct Part {
  const char* name;
  td::Vec2 at, size;  // size.y == 0: a circle of radius size.x
};
struct Hinge {
  // Indices into Level::parts. Both builds keep their bodies in that same order and look them up
  // without a range check, so reordering parts means renumbering the hinges.
  int part, connectedPart;
  td::Vec2 worldAnchor;
};

// The one source of positions and sizes for both builds, so a change here reaches both and the
// ratio still compares like with like.
struct Level {
  std::vector<td::Vec2> ground;
  std::vector<Box> obstacles, crates, movers;
  std::vector<td::Vec2> coins;
  float coinRadius = 0.4f;
  std::vector<Part> parts;
  std::vector<Hinge> hinges;

  Level() {
    // The bound is inclusive: 41 points make 40 segments of 5 units, from x = -100 to x = 100.
    for (int i = 0; i <= 40; ++i) {
      const float x = -100.0f + 5.0f * static_cast<float>(i);
      ground.push_back({x, 0.3f * std::sin(x * 0.2f)});
    }
    for (int i = 0; i < 40; ++i)
      obstacles.push_back({{-97.5f + 5.0f * static_cast<float>(i), 0.8f}, {0.6f, 1.2f}});
    // Twenty stacks of three. Centres 0.85 apart with crates 0.8 tall leave a gap of 0.05, so the
    // crates start apart and settle instead of being pushed out of each other.
    for (int s = 0; s < 20; ++s)
      for (int k = 0; k < 3; ++k)
        crates.push_back(
            {{-90.0f + 9.5f * static_cast<float>(s), 0.9f + 0.85f * static_cast<float>(k)}, {0.8f, 0.8f}});
    for (int j = 0; j < 10; ++j) movers.push_back({{-80.0f + 17.0f * static_cast<float>(j), 5}, {2, 0.4f}});
    for (int i = 0; i < 100; ++i) coins.push_back({-99.0f + 2.0f * static_cast<float>(i), 2.6f});
    // The torso starts at (-95, 3), which is also where cursorAt puts the cursor at step 0; move
    // one and the other has to follow.
    const float x = -95;
    parts = {{"Torso", {x, 3}, {0.5f, 0.8f}},
             {"Neck", {x, 3.5f}, {0.2f, 0.2f}},
             {"Head", {x, 3.85f}, {0.25f, 0}},
             {"ArmL", {x - 0.35f, 3.05f}, {0.2f, 0.6f}},
             {"ArmR", {x + 0.35f, 3.05f}, {0.2f, 0.6f}},
             {"LegL", {x - 0.13f, 2.3f}, {0.22f, 0.7f}},
             {"LegR", {x + 0.13f, 2.3f}, {0.22f, 0.7f}}};
    hinges = {{1, 0, {x, 3.4f}},        {2, 1, {x, 3.6f}},         {3, 0, {x - 0.3f, 3.3f}},
              {4, 0, {x + 0.3f, 3.3f}}, {5, 0, {x - 0.13f, 2.6f}}, {6, 0, {x + 0.13f, 2.6f}}};
  }
};

/// Where the cursor is at a step: back and forth along the level at 6 units per second.
td::Vec2 cursorAt(int step) {
  // The distance travelled so far, folded into a there-and-back path of 2 x 190 units. Step 1500
  // gives t = 180 and x = 85; step 2000 gives t = 240, past the span, so x = -95 + 380 - 240 = 45.
  const float t = static_cast<float>(step) * kStep * 6.0f;
  const float span = 190;
  const float phase = std::fmod(t, 2 * span);
  return {-95 + (phase < span ? phase : 2 * span - phase), 3.0f + std::sin(t * 0.3f)};
}

/// The pull the cursor gives the torso: 6 units per second toward the cursor.
td::Vec2 pull(td::Vec2 torso, int step) {
  // Normalising keeps the pull's speed independent of the distance, so a torso held up by an
  // obstacle is not yanked harder as the cursor moves on.
  return (cursorAt(step) - torso).normalized() * 6.0f;
}

// Up for 100 steps, then down for 100: steps 0 to 99 give 1, steps 100 to 199 give -1. At 0.02 s a
// step that is 2 units each way, so the movers return to their starting height.
float moverSpeed(int step) {
  return (step / 100) % 2 == 0 ? 1.0f : -1.0f;
}

// ---- through the engine ----

class Driver : public td::Behaviour {
  TD_COMPONENT(Driver)
 public:
  // Set by EngineLevel right after the component is added and used without a null check, so it
  // must be in place before the first physics step.
  td::Rigidbody2D* body = nullptr;
  int steps = 0;
  // The counter is passed on before it is raised, so the first call uses step 0, as RawLevel::step
  // does. Both builds thus chase the same cursor path.
  void onPhysicsStep() override { body->setVelocity(pull(body->position(), steps++)); }
};
void Driver::reflect(td::Reflect<Driver>&) {}
TD_DEFINE_COMPONENT(Driver)

class Mover : public td::Behaviour {
  TD_COMPONENT(Mover)
 public:
  td::Rigidbody2D* body = nullptr;
  int steps = 0;
  void onPhysicsStep() override { body->setVelocity({0, moverSpeed(steps++)}); }
};
void Mover::reflect(td::Reflect<Mover>&) {}
TD_DEFINE_COMPONENT(Mover)

class Coin : public td::Behaviour {
  TD_COMPONENT(Coin)
 public:
  int taken = 0;
  // Adds one for each entering collider tagged Player, not one per coin: several limbs passing
  // through the same coin each count.
  void onTriggerEnter(td::Collider2D& other) override { taken += other.object().compareTag("Player"); }
};
void Coin::reflect(td::Reflect<Coin>&) {}
TD_DEFINE_COMPONENT(Coin)

class Limb : public td::Behaviour {
  TD_COMPONENT(Limb)
 public:
  int breaks = 0;
  void onJointBroken(td::HingeJoint2D&) override { ++breaks; }
};
void Limb::reflect(td::Reflect<Limb>&) {}
TD_DEFINE_COMPONENT(Limb)

td::PhysicsSettings gameSettings() {
  td::PhysicsSettings s;
  s.layerNames[kCharacterLayer] = "Character";
  // The parts are built touching or overlapping: a leg reaches up to y = 2.65 while the torso's
  // lower edge is at 2.6. If they collided, contacts would fight the hinges.
  s.setCollides(kCharacterLayer, kCharacterLayer, false);
  return s;
}

struct EngineLevel {
  explicit EngineLevel(const Level& level) {
    world.installService(std::make_unique<td::PhysicsWorld>(world, gameSettings()));
    auto place = [&](const char* name, td::Vec2 at, td::Object* parent = nullptr) -> td::Object& {
      td::Object& o = world.createObject(name, parent);
      o.transform().setPosition({at.x, at.y, 0});
      return o;
    };
    // No Rigidbody2D is added to the ground, the obstacles or the coins; their counterparts in the
    // plain build are static bodies.
    place("Ground", {0, 0}).addComponent<td::EdgeCollider2D>().setPoints(level.ground);
    for (const Box& b : level.obstacles)
      place("Obstacle", b.at).addComponent<td::BoxCollider2D>().setSize(b.size);
    for (const Box& b : level.crates) {
      td::Object& o = place("Crate", b.at);
      o.addComponent<td::Rigidbody2D>();
      o.addComponent<td::BoxCollider2D>().setSize(b.size);
    }
    for (const Box& b : level.movers) {
      td::Object& o = place("Mover", b.at);
      auto& rb = o.addComponent<td::Rigidbody2D>();
      rb.setBodyType(td::BodyType::Kinematic);
      o.addComponent<td::BoxCollider2D>().setSize(b.size);
      o.addComponent<Mover>().body = &rb;
    }
    for (td::Vec2 c : level.coins) {
      td::Object& o = place("Coin", c);
      auto& col = o.addComponent<td::CircleCollider2D>();
      col.setRadius(level.coinRadius);
      col.isTrigger = true;
      coins.push_back(&o.addComponent<Coin>());
    }
    td::Object& character = world.createObject("Character");
    // Filled in the order of level.parts, so that a hinge's indices find the right bodies below.
    std::vector<td::Rigidbody2D*> bodies;
    for (const Part& p : level.parts) {
      td::Object& o = place(p.name, p.at, &character);
      o.setTag("Player");
      o.setLayer(kCharacterLayer);
      bodies.push_back(&o.addComponent<td::Rigidbody2D>());
      if (p.size.y == 0)
        o.addComponent<td::CircleCollider2D>().setRadius(p.size.x);
      else
        o.addComponent<td::BoxCollider2D>().setSize(p.size);
      o.addComponent<Limb>();
    }
    for (const Hinge& h : level.hinges) {
      td::Object& o = bodies[static_cast<size_t>(h.part)]->object();
      auto& j = o.addComponent<td::HingeJoint2D>();
      j.setConnectedBody(bodies[static_cast<size_t>(h.connectedPart)]);
      // Hinge anchors are given in world space but set relative to the part. The neck at y = 3.5
      // with its anchor at y = 3.4 gets a local anchor of (0, -0.1).
      const td::Vec3 local = o.transform().inverseTransformPoint({h.worldAnchor.x, h.worldAnchor.y, 0});
      j.setAnchor(local.xy());
      j.setUseLimits(true);
      // In degrees here; the plain build converts the same 60 to radians.
      j.setLimits(-60, 60);
      j.breakForce = kBreakForce;
    }
    bodies[0]->object().addComponent<Driver>().body = bodies[0];
    // Run in the constructor, so the start-up work falls outside the timed loop.
    world.frame(0);  // starts
  }
  td::World world;
  // Plain pointers to components in the world above, kept so that the coins' counts can be added
  // up after the run.
  std::vector<Coin*> coins;
};

// ---- plain Box2D ----

struct RawLevel {
  explicit RawLevel(const Level& level) : world({0, -9.81f}) {
    auto add = [&](b2BodyType type, td::Vec2 at) {
      b2BodyDef d;
      d.type = type;
      d.position.Set(at.x, at.y);
      return world.CreateBody(&d);
    };
    auto box = [](b2Body* b, td::Vec2 size, uint16 category, uint16 mask, bool sensor = false) {
      b2PolygonShape s;
      s.SetAsBox(size.x / 2, size.y / 2);
      b2FixtureDef f;
      f.shape = &s;
      f.density = 1;
      f.friction = 0.4f;
      f.isSensor = sensor;
      f.filter.categoryBits = category;
      f.filter.maskBits = mask;
      b->CreateFixture(&f);
    };
    // Layers as category bits: the character's parts (bit 1) do not touch each other.
    const uint16 level0 = 1, character = 2, all = 0xFFFF, notCharacter = 0xFFFF & ~2;
    b2Body* groundBody = add(b2_staticBody, {0, 0});
    // A Box2D chain collides on one side, chosen by the order of its points, so the second pass
    // adds the same line reversed.
    for (int side = 0; side < 2; ++side) {  // both faces, as the engine's edges have
      std::vector<b2Vec2> v;
      for (td::Vec2 p : level.ground) v.push_back({p.x, p.y});
      if (side == 1) std::reverse(v.begin(), v.end());
      b2ChainShape chain;
      // The two extra arguments are the neighbours beyond each end, found by continuing the end
      // segments in a straight line: -100 and -95 give -105. CreateChain copies the points, so v
      // may go out of scope.
      chain.CreateChain(v.data(), static_cast<int32>(v.size()), v[0] + (v[0] - v[1]),
                        v.back() + (v.back() - v[v.size() - 2]));
      b2FixtureDef f;
      f.shape = &chain;
      f.friction = 0.4f;
      groundBody->CreateFixture(&f);
    }
    for (const Box& b : level.obstacles) box(add(b2_staticBody, b.at), b.size, level0, all);
    for (const Box& b : level.crates) box(add(b2_dynamicBody, b.at), b.size, level0, all);
    for (const Box& b : level.movers) {
      movers.push_back(add(b2_kinematicBody, b.at));
      box(movers.back(), b.size, level0, all);
    }
    for (td::Vec2 c : level.coins) {
      b2CircleShape s;
      s.m_radius = level.coinRadius;
      // The filter stays at its default, category 1 with a full mask, which equals level0 and all.
      // No contact listener is installed, so overlaps are detected but nothing is told of them.
      b2FixtureDef f;
      f.shape = &s;
      f.isSensor = true;
      add(b2_staticBody, c)->CreateFixture(&f);
    }
    std::vector<b2Body*> parts;
    for (const Part& p : level.parts) {
      parts.push_back(add(b2_dynamicBody, p.at));
      if (p.size.y == 0) {
        b2CircleShape s;
        s.m_radius = p.size.x;
        b2FixtureDef f;
        f.shape = &s;
        f.density = 1;
        f.friction = 0.4f;
        f.filter.categoryBits = character;
        f.filter.maskBits = notCharacter;
        parts.back()->CreateFixture(&f);
      } else {
        box(parts.back(), p.size, character, notCharacter);
      }
    }
    for (const Hinge& h : level.hinges) {
      b2RevoluteJointDef d;
      // Initialize works out the local anchors and the reference angle from where the bodies are
      // now, so the parts must already be placed. All start unrotated, which makes the limits 60
      // degrees either side of the starting pose.
      d.Initialize(parts[static_cast<size_t>(h.connectedPart)], parts[static_cast<size_t>(h.part)],
                   {h.worldAnchor.x, h.worldAnchor.y});
      d.enableLimit = true;
      d.lowerAngle = -60 * td::kDeg2Rad;
      d.upperAngle = 60 * td::kDeg2Rad;
      world.CreateJoint(&d);
    }
    torso = parts[0];
  }
  // Velocities are set before the world advances, and one counter serves the torso and the movers
  // alike, where the engine's components each keep their own.
  void step() {
    const b2Vec2 p = torso->GetPosition();
    const td::Vec2 v = pull({p.x, p.y}, steps);
    torso->SetLinearVelocity({v.x, v.y});
    for (b2Body* m : movers) m->SetLinearVelocity({0, moverSpeed(steps)});
    ++steps;
    // The 8 and 3 are Box2D's velocity and position iterations; they set how much solving a step
    // does, and so weigh directly on the floor being measured.
    world.Step(kStep, 8, 3);
  }
  b2World world;
  b2Body* torso = nullptr;
  std::vector<b2Body*> movers;
  int steps = 0;
};

// Each run builds a fresh level before the timed loop, so no run inherits toppled crates or broken
// hinges from the one before.
void BM_Engine(benchmark::State& state) {
  const Level level;
  EngineLevel e(level);
  for (auto _ : state) e.world.frame(kStep);
  int taken = 0;
  for (Coin* c : e.coins) taken += c->taken;
  // Shows that the ragdoll really passed through coins, so the trigger messages were part of what
  // was timed.
  state.counters["coins"] = taken;
  state.counters["bodies"] = static_cast<double>(e.world.service<td::PhysicsWorld>().bodyCount());
}

void BM_Raw(benchmark::State& state) {
  const Level level;
  RawLevel r(level);
  for (auto _ : state) r.step();
  // One ground, 40 obstacles, 60 crates, 10 movers, 100 coins and 7 parts: 218.
  state.counters["bodies"] = r.world.GetBodyCount();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Registered in turns, so both see the same machine conditions.
  for (int i = 0; i < kRounds; ++i) {
    // The iteration count is fixed because the cost depends on how far the ragdoll has got; left
    // to choose, the library could give the two builds different stretches of the level. The name
    // is the key the medians are looked up by.
    benchmark::RegisterBenchmark("engine", BM_Engine)
        ->Iterations(kStepsPerRun)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("raw", BM_Raw)->Iterations(kStepsPerRun)->Unit(benchmark::kMicrosecond);
  }
  MedianReporter collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  const double engine = collector.median("engine"), raw = collector.median("raw");
  // Also keeps the ratio from dividing by zero, for instance when a benchmark filter leaves one of
  // the two out.
  if (engine <= 0 || raw <= 0) {
    std::printf("no runs to compare\n");
    return 1;
  }
  // The runs are registered in microseconds, hence the factor of 1000 to print nanoseconds.
  std::printf("engine: %.0f ns per step (median of %zu runs)\n", engine * 1000, collector.runs("engine"));
  std::printf("raw Box2D: %.0f ns per step (median of %zu runs)\n", raw * 1000, collector.runs("raw"));
  std::printf("ratio engine/raw = %.2f (the physics module alone; a level frame: bench-level)\n",
              engine / raw);
  return 0;
}
