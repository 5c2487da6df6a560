// Inside the physics service: the Box2D world and the records that tie components to Box2D bodies,
// fixtures and joints. Only the physics module's own sources include this header.
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/world.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/debug_view.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/physics/wheel_joint_2d.h"

namespace td::physics_detail {

/// A Box2D body: that of a Rigidbody2D, or the hidden static one of a collider without a body.
struct BodyRec {
  Impl* impl = nullptr;
  Rigidbody2D* comp = nullptr;  // null for a hidden static body
  Object* object = nullptr;
  b2Body* body = nullptr;
  Vec2 scale{1, 1};    // the object's scale the colliders were built with
  int depth = 0;       // parents above the object: poses are written parents first
  int syncIndex = -1;  // in Impl::synced while simulated
  bool mover = false;  // in Impl::movers
  bool wasAwake = true;
  b2Vec2 written{0, 0};  // the pose last written to the transform
  float writtenAngle = 0;
  b2Vec2 before{0, 0};  // the pose when the last step began, for drawing between steps
  float beforeAngle = 0;
  bool angleKnown = false;  // angleZ is that of the world rotation angleOf
  Quat angleOf;
  float angleZ = 0;
  std::vector<ColliderRec*> colliders;
};

struct ColliderRec {
  Impl* impl = nullptr;
  Collider2D* comp = nullptr;  // null while the collider is being destroyed
  Object* object = nullptr;
  BodyRec* host = nullptr;          // the body its fixtures are on; null when not simulated
  std::unique_ptr<BodyRec> holder;  // its own hidden static body when it has no Rigidbody2D
  std::vector<b2Fixture*> fixtures;
  std::vector<b2Fixture*> backFaces;  // edge chains collide on both sides: the reversed chains
  uint32_t serial = 0;                // order of joining, for queries
  int layer = 0;                      // as the contact filter sees it
  int activeIndex = -1;               // in Impl::active
  bool pending = false;
  bool multi = false;    // more than one fixture: contacts are counted per collider pair
  bool onChild = false;  // on an object below its body's object
  bool reported = false;
  uint64_t childStamp = 0;
};

struct JointRec {
  Impl* impl = nullptr;
  HingeJoint2D* comp = nullptr;
  b2RevoluteJoint* joint = nullptr;
  int index = -1;  // in Impl::joints while enabled
  bool pending = false;
  bool broken = false;
  bool reported = false;
  // Worked out when first made, kept so that re-enabling restores the same hinge.
  bool resolved = false;
  Vec2 ownLocal{}, connectedLocal{};
  float referenceAngle = 0;
};

struct WheelRec {
  Impl* impl = nullptr;
  WheelJoint2D* comp = nullptr;
  b2WheelJoint* joint = nullptr;
  bool enabled = false;
  bool pending = false;
  bool reported = false;
};

struct ContactEvent {
  enum Kind : uint8_t { CollisionEnter, TriggerEnter, TriggerExit };
  Kind kind = CollisionEnter;
  Handle<Collider2D> a, b;
  int pointCount = 0;
  Vec2 points[2];
  Vec2 normal;  // from a to b
  Vec2 velA, velB;
};

class Impl final : public b2ContactListener, public b2ContactFilter, public b2DestructionListener {
 public:
  Impl(World& w, PhysicsSettings s);
  ~Impl() override;

  World& world;
  PhysicsSettings settings;
  b2World b2;
  b2Body* ground = nullptr;  // the world side of hinges without a connected body
  double lastStep = 0.02;
  double librarySeconds = 0;  // inside b2World::Step
  uint64_t stepsTaken = 0;

  // The step (step.cpp).
  /// Brings everything made or changed since the last step into the simulation.
  void prepare();
  void flush();
  void recheckAll();
  void simulate(double step);
  void showBetweenSteps(float fraction);
  void showStepped();
  void setLayersCollide(int a, int b, bool collide);
  size_t bodyCount() const { return synced.size(); }

  // Bodies (bodies.cpp).
  BodyRec* bodyFor(Rigidbody2D& rb);
  void bodyEnabled(BodyRec* r);
  void bodyDisabled(BodyRec* r);
  void releaseBody(Rigidbody2D& rb);
  void bodyTypeChanged(BodyRec* r);
  void applyMass(BodyRec* b);
  static Rigidbody2D* nearestBody(const Object& o);

  // Colliders (fixtures.cpp).
  ColliderRec* colliderFor(Collider2D& c);
  void colliderEnabled(ColliderRec* r);
  void colliderDisabled(ColliderRec* r);
  void colliderChanged(ColliderRec* r);
  void updateMaterial(ColliderRec* r);
  void releaseCollider(Collider2D& c);

  // Joints (joints.cpp).
  JointRec* jointFor(HingeJoint2D& j);
  void jointEnabled(JointRec* r);
  void jointDisabled(JointRec* r);
  void releaseJoint(HingeJoint2D& j);
  void remakeJoint(JointRec* r);
  size_t jointCount() const;
  WheelRec* wheelFor(WheelJoint2D& w);
  void wheelEnabled(WheelRec* r);
  void wheelDisabled(WheelRec* r);
  void releaseWheel(WheelJoint2D& w);
  void createWheel(WheelRec* r);
  void SayGoodbye(b2Joint* j) override;
  void SayGoodbye(b2Fixture*) override {}

  // Contacts (contacts.cpp).
  void BeginContact(b2Contact* c) override;
  void EndContact(b2Contact* c) override;
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

  // Queries (queries.cpp) and the debug view (debug_view.cpp).
  std::vector<Collider2D*> overlapCircle(Vec2 center, float radius, LayerMask mask, bool triggers);
  std::vector<Collider2D*> overlapPoint(Vec2 point, LayerMask mask, bool triggers);
  void debugView(PhysicsDebugView& out);

 private:
  struct PairRef {
    const ColliderRec* a;
    const ColliderRec* b;
    int count;
  };

  struct Synced;
  void recheckSynced(Synced& e);
  void problem(bool& reported, const Component& c, const std::string& what);
  void writePose(BodyRec* b, bool quietly);
  void placeTransform(BodyRec* b, b2Vec2 p, float angle, bool quietly = false);
  void rehomeBelow(BodyRec* b);
  void addSynced(BodyRec* b);
  void removeSynced(BodyRec* b);
  void setMover(BodyRec* b, bool mover);
  void queue(ColliderRec* r);
  void attach(ColliderRec* r);
  void detach(ColliderRec* r);
  void removeActive(ColliderRec* r);
  void buildFixtures(ColliderRec* r);
  void refilter(ColliderRec* r);
  void layerChanged(BodyRec* b, int layer);
  void createJoint(JointRec* j);
  void destroyJoint(JointRec* j);
  void checkBreaks(double step);
  int pairRef(const ColliderRec* a, const ColliderRec* b, int delta);
  void deliverContacts();
  void deliverBreaks();
  template <class Call, class Still>
  void send(Object& o, Call&& call, Still&& still);
  void deliverCollision(Collider2D& own, Collider2D& other, const ContactEvent& e, bool flip);
  void deliverTrigger(Collider2D& own, Collider2D& other, bool enter);
  std::vector<Collider2D*> collect(std::vector<ColliderRec*>& found);

  // Checked before every step, so kept small and in a row.
  struct Synced {
    Object* object;
    uint64_t stamp;  // the transform's change stamp when body and transform last agreed
    BodyRec* body;
    int layer;  // the object's layer as its colliders were filtered
  };
  std::vector<Synced> synced;    // simulated bodies: moved by code, or changed layer?
  std::vector<BodyRec*> movers;  // simulated dynamic and kinematic bodies, parents first
  std::vector<std::pair<BodyRec*, Transform::Local>> shownBetween;  // stepped poses put aside for drawing
  std::vector<ColliderRec*> active;                                 // simulated colliders
  std::vector<ColliderRec*> onChildren;  // simulated colliders below their body's object: moved, layer?
  std::vector<ColliderRec*> pendingColliders;
  std::vector<ColliderRec*> rebuilds;
  std::vector<JointRec*> joints;  // enabled joints
  std::vector<JointRec*> pendingJoints;
  std::vector<WheelRec*> pendingWheels;
  std::vector<ContactEvent> events, delivering;
  std::vector<Handle<HingeJoint2D>> broken, breaking;
  std::vector<Component*> recipients;
  std::vector<PairRef> pairs;
  std::vector<ColliderShape> shapes;
  std::vector<ColliderRec*> found;
  std::vector<uint32_t> picked;  // touched entries of synced, for prepare()
  uint32_t nextSerial = 1;
  bool refilterAll = false;
  bool recheck = true;            // bodies came or went: every one is looked at before the next step
  bool staticUnderMover = false;  // a simulated body that the step does not move sits below one it does
};

// Physics' marks on transforms: the object of a simulated body; above one (or between a collider and
// its body's object); the object of a body the step moves.
inline constexpr uint8_t kWatched = 1, kAbove = 2, kMoverMark = 4;
// Physics' watch slot on a transform: where its object's one entry sits in Impl::synced; none; or
// more than one entry (or one that was removed from several), looked for in the full list.
inline constexpr uint32_t kNoSlot = UINT32_MAX, kManySlots = UINT32_MAX - 1;

inline ColliderRec* recOf(const b2Fixture* f) {
  return reinterpret_cast<ColliderRec*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

// ---- shared by the record sources ----

inline b2Vec2 b2v(Vec2 v) {
  return {v.x, v.y};
}
inline Vec2 tdv(b2Vec2 v) {
  return {v.x, v.y};
}

inline int depthOf(const Object& o) {
  int d = 0;
  for (const Object* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

inline uint64_t stampOf(const Object* o) {
  return o->transform().changeStamp();
}

/// The newest own stamp of the objects from `o` up to, not including, `stop`.
inline uint64_t chainStamp(const Object* o, const Object* stop) {
  uint64_t s = 0;
  for (; o && o != stop; o = o->parent()) s = std::max(s, o->transform().ownStamp());
  return s;
}

/// A world point in the local frame of an object's pose (position and z turn, without scale).
inline Vec2 toPoseLocal(const Transform& t, Vec3 world) {
  const Vec3 p = t.position();
  const float a = t.angleZ() * kDeg2Rad, c = std::cos(a), s = std::sin(a);
  const float dx = world.x - p.x, dy = world.y - p.y;
  return {c * dx + s * dy, -s * dx + c * dy};
}

template <class T>
void eraseValue(std::vector<T>& v, const T& x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}

}  // namespace td::physics_detail
