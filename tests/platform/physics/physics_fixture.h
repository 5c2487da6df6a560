// A world with physics and a behaviour that records the physics messages it receives.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/capsule_collider_2d.h"
#include "platform/physics/circle_collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/edge_collider_2d.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/physics/register.h"
#include "platform/physics/rigidbody_2d.h"

namespace phystest {

/// What a Collision2D said, copied out of the call.
struct Hit {
  std::string other, tag;
  bool otherHasBody = false;
  int contacts = 0;
  td::Vec2 point, normal, relativeVelocity;
  // The world's frame count at the hit. It serves as a step number because Sim runs one physics
  // step per frame.
  long long step = 0;
};

/// Records every physics message; hooks let a test act inside the handlers.
class Listener : public td::Behaviour {
  TD_COMPONENT(Listener)
 public:
  // Kept in order of arrival, so a test can check the sequence of different messages as well as
  // their number.
  std::vector<std::string> journal;  // "enter:Name", "trigger:Name", "exit:Name", "broken", "step"
  std::vector<Hit> hits;
  // Off unless asked for, since a line for each step would crowd out the other messages.
  bool noteSteps = false;
  // The hooks may stay empty. Each is called after its message has been recorded, so a hook
  // already finds the new entry in the journal.
  std::function<void(Listener&, const td::Collision2D&)> onHit;
  std::function<void(Listener&, td::Collider2D&)> onEnter;
  std::function<void(Listener&, td::HingeJoint2D&)> onBroken;
  std::function<void(Listener&)> onStep;
  // Counts triggers only. The lines that begin with "enter:" are solid collisions and are counted
  // by collisions().
  int enters(const std::string& name) const { return count("trigger:" + name); }
  int exits(const std::string& name) const { return count("exit:" + name); }
  int collisions(const std::string& name) const { return count("enter:" + name); }
  // Compares whole lines, so "exit:Box" does not count "exit:Box2". Each comparison adds 1 or 0.
  int count(const std::string& line) const {
    int n = 0;
    for (auto& j : journal) n += j == line;
    return n;
  }

  void onPhysicsStep() override {
    if (noteSteps) journal.push_back("step");
    if (onStep) onStep(*this);
  }
  void onCollisionEnter(const td::Collision2D& c) override {
    journal.push_back("enter:" + c.name());
    // Point and normal come from the first contact alone, while contacts holds how many there
    // were. The body is kept only as a yes or no, so no pointer outlives the call.
    hits.push_back({c.name(), c.tag(), c.rigidbody != nullptr, c.contactCount, c.contacts[0].point,
                    c.contacts[0].normal, c.relativeVelocity, world().time().frameCount});
    if (onHit) onHit(*this, c);
  }
  void onTriggerEnter(td::Collider2D& other) override {
    journal.push_back("trigger:" + other.object().name());
    if (onEnter) onEnter(*this, other);
  }
  // Written for triggers only; the end of a solid collision leaves no line.
  void onTriggerExit(td::Collider2D& other) override { journal.push_back("exit:" + other.object().name()); }
  void onJointBroken(td::HingeJoint2D& j) override {
    journal.push_back("broken");
    if (onBroken) onBroken(*this, j);
  }
};
// No fields are offered to scene files, as tests set the hooks in C++. Both definitions stand in a
// header, and inline lets several test files include it without clashing.
inline void Listener::reflect(td::Reflect<Listener>&) {}
inline TD_DEFINE_COMPONENT(Listener)

    inline td::PhysicsSettings noGravity() {
  td::PhysicsSettings s;
  s.gravity = {0, 0};
  return s;
}

/// A world whose physics uses the given settings, stepped one physics step per frame.
struct Sim {
  explicit Sim(td::PhysicsSettings s = {})
      : physics(world.installService(std::make_unique<td::PhysicsWorld>(world, std::move(s)))) {
    // The type registry belongs to the world, so each Sim registers the physics classes and
    // Listener anew.
    td::registerPhysicsTypes(world.types());
    world.types().add<Listener>();
  }
  void steps(int n) {
    // A frame of exactly one step length is what keeps frames and physics steps equal in number; a
    // longer frame could bring several.
    for (int i = 0; i < n; ++i) world.frame(world.time().stepLength);
  }
  /// A body with a box collider; density 1 unless told.
  td::Object& box(const std::string& name, td::Vec2 at, td::Vec2 size = {1, 1},
                  td::BodyType type = td::BodyType::Dynamic, float density = 1) {
    td::Object& o = world.createObject(name);
    o.transform().setPosition({at.x, at.y, 0});
    auto& rb = o.addComponent<td::Rigidbody2D>();
    rb.setBodyType(type);
    auto& c = o.addComponent<td::BoxCollider2D>();
    c.setSize(size);
    c.setDensity(density);
    return o;
  }
  /// A static edge along y = `y`.
  td::Object& ground(float y = 0, float halfWidth = 50) {
    // The name is fixed, so a body that lands here notes "enter:Ground". With the default half
    // width the edge runs from x = -50 to 50, and a body beyond that falls past it.
    td::Object& o = world.createObject("Ground");
    o.addComponent<td::EdgeCollider2D>().setPoints({{-halfWidth, y}, {halfWidth, y}});
    return o;
  }
  /// A static trigger circle without a body.
  td::Object& trigger(const std::string& name, td::Vec2 at, float radius) {
    td::Object& o = world.createObject(name);
    o.transform().setPosition({at.x, at.y, 0});
    auto& c = o.addComponent<td::CircleCollider2D>();
    c.setRadius(radius);
    c.isTrigger = true;
    return o;
  }

  // Has to stay above physics: members are initialised in the order of declaration, and physics is
  // bound to a service installed in this world.
  td::World world;
  // Owned by world, so the reference is good only as long as this Sim lives.
  td::PhysicsWorld& physics;
};

// Only for objects that have a Rigidbody2D, such as those from box(); ground() and trigger() add
// none.
inline td::Rigidbody2D& body(td::Object& o) {
  return *o.getComponent<td::Rigidbody2D>();
}
inline td::Vec2 pos(const td::Object& o) {
  return o.transform().position().xy();
}

}  // namespace phystest
