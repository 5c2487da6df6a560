// The step: what joined, moved or changed layer since the last one is brought in, the simulation
// advances, and moving bodies write their poses back.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/physics/internal/physics_impl.h"

namespace td::physics_detail {

Impl::Impl(World& w, PhysicsSettings s) : world(w), settings(std::move(s)), b2(b2v(settings.gravity)) {
  b2.SetContactListener(this);
  b2.SetContactFilter(this);
  b2.SetDestructionListener(this);
  b2BodyDef gd;
  ground = b2.CreateBody(&gd);
  events.reserve(256);
  delivering.reserve(256);
  recipients.reserve(64);
  pairs.reserve(64);
  world.setStepLength(settings.stepLength);
  lastStep = settings.stepLength;
}

Impl::~Impl() {
  // Components have released their records by now; the Box2D world frees whatever is left.
  b2.SetContactListener(nullptr);
  b2.SetDestructionListener(nullptr);
}

void Impl::problem(bool& reported, const Component& c, const std::string& what) {
  if (reported) return;
  reported = true;
  world.log().write("physics: " + c.type().name + " on '" + c.object().path() + "' " + what);
}

void Impl::flush() {
  for (size_t i = 0; i < pendingColliders.size(); ++i) {  // attaching may queue more
    ColliderRec* r = pendingColliders[i];
    r->pending = false;
    if (r->comp && !r->host && r->comp->isActiveAndEnabled()) attach(r);
  }
  pendingColliders.clear();
  for (size_t i = 0; i < pendingJoints.size(); ++i) {
    JointRec* j = pendingJoints[i];
    j->pending = false;
    if (!j->joint && !j->broken && j->index >= 0 && j->comp->isActiveAndEnabled()) createJoint(j);
  }
  pendingJoints.clear();
  for (WheelRec* w : pendingWheels) {
    w->pending = false;
    if (!w->joint && w->enabled && w->comp->isActiveAndEnabled()) createWheel(w);
  }
  pendingWheels.clear();
}

void Impl::prepare() {
  flush();
  if (refilterAll) {
    refilterAll = false;
    for (ColliderRec* r : active) refilter(r);
  }
  // Only what was touched since the last look can have been moved by code or changed layer; a touch
  // above a body (or between a collider and its body) can have moved everything below it.
  const std::vector<Transform*>& touched = world.markedTouched();
  bool all = recheck || world.markedReparented();
  for (size_t i = 0; i < touched.size() && !all; ++i) all = (touched[i]->marks() & kAbove) != 0;
  if (all) {
    recheckAll();
  } else if (!touched.empty()) {
    // In the order of the full look: the order bodies are moved in is the order the simulation sees.
    picked.clear();
    bool many = false;
    for (size_t i = 0; i < touched.size() && !many; ++i) {
      const uint32_t slot = touched[i]->watchSlot();
      many = slot == kManySlots || (slot != kNoSlot && slot >= synced.size());
      if (!many && slot != kNoSlot) picked.push_back(slot);
    }
    if (many) {
      for (Synced& e : synced)
        if (e.object->transform().listed()) recheckSynced(e);
    } else {
      std::sort(picked.begin(), picked.end());
      for (uint32_t slot : picked) recheckSynced(synced[slot]);
    }
  }
  world.clearMarkedTouched();
  if (!rebuilds.empty()) {
    for (size_t i = 0; i < rebuilds.size(); ++i) colliderChanged(rebuilds[i]);
    rebuilds.clear();
  }
  flush();
}

void Impl::recheckSynced(Synced& e) {
  // The contact filter sees a new layer from this step on.
  if (const int layer = e.object->layer(); layer != e.layer) {
    e.layer = layer;
    layerChanged(e.body, layer);
  }
  const uint64_t stamp = stampOf(e.object);
  if (stamp == e.stamp) return;
  // Moved by code: the body goes where the transform is.
  e.stamp = stamp;
  BodyRec* b = e.body;
  // One look up the chain for all three.
  const Transform::WorldPose& pose = e.object->transform().worldPose();
  const Vec3 p = pose.position;
  // Bodies moved by code often keep their rotation; compared bit for bit, so a signed zero counts.
  if (!b->angleKnown || std::memcmp(&b->angleOf, &pose.rotation, sizeof(Quat)) != 0) {
    b->angleOf = pose.rotation;
    b->angleZ = pose.rotation.angleZ();
    b->angleKnown = true;
  }
  b->body->SetTransform({p.x, p.y}, b->angleZ * kDeg2Rad);
  b->written = b->body->GetPosition();
  b->writtenAngle = b->body->GetAngle();
  if (b->body->GetType() != b2_staticBody) b->body->SetAwake(true);
  const Vec2 sc = pose.scale.xy();
  if (sc != b->scale) {
    b->scale = sc;
    for (ColliderRec* c : b->colliders) rebuilds.push_back(c);
  }
}

void Impl::recheckAll() {
  recheck = false;
  bool nested = false;
  for (Synced& e : synced) {
    // Marked on the way up, so that a touch there is noticed from now on.
    Transform& own = e.object->transform();
    own.setMarks(own.marks() | kWatched);
    for (Object* o = e.object->parent(); o; o = o->parent()) {
      Transform& t = o->transform();
      t.setMarks(t.marks() | kAbove);
      if ((t.marks() & kMoverMark) && !e.body->mover) nested = true;
    }
    recheckSynced(e);
  }
  staticUnderMover = nested;
  for (ColliderRec* r : onChildren) {
    for (Object* o = r->object; o && o != r->host->object; o = o->parent()) {
      Transform& t = o->transform();
      t.setMarks(t.marks() | kAbove);
    }
    if (const int layer = r->object->layer(); layer != r->layer) {
      r->layer = layer;
      refilter(r);
    }
    if (chainStamp(r->object, r->host->object) != r->childStamp) rebuilds.push_back(r);
  }
}

void Impl::setLayersCollide(int a, int b, bool collide) {
  settings.setCollides(a, b, collide);
  refilterAll = true;
}

// ---- the step ----

void Impl::simulate(double step) {
  lastStep = step;
  prepare();
  const bool agreed = world.markedTouched().empty();
  for (BodyRec* b : movers) {
    b->before = b->body->GetPosition();
    b->beforeAngle = b->body->GetAngle();
  }
  const auto started = std::chrono::steady_clock::now();
  b2.Step(static_cast<float>(step), settings.velocityIterations, settings.positionIterations);
  librarySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ++stepsTaken;
  // When nothing was touched before the step, whatever the poses written now put on the touched list
  // is cleared below unread: they need not go on it.
  const bool quietly = agreed && !staticUnderMover;
  for (BodyRec* b : movers) {
    const bool awake = b->body->IsAwake();
    uint64_t& stamp = synced[static_cast<size_t>(b->syncIndex)].stamp;
    // A body under a parent body that just moved is put back where the simulation has it, too.
    const bool carried = stampOf(b->object) != stamp;
    if (awake || b->wasAwake || carried) {
      if (carried || !awake) b->writtenAngle = std::nanf("");  // write even if the simulation did not move it
      writePose(b, quietly);
      stamp = stampOf(b->object);
    }
    b->wasAwake = awake;
  }
  // The poses just written are where the simulation has them, and bodies below moved ones were
  // written too, unless the step does not move them.
  if (quietly) world.clearMarkedTouched();
  checkBreaks(step);
  deliverContacts();
  deliverBreaks();
}

void Impl::writePose(BodyRec* b, bool quietly) {
  const b2Vec2 p = b->body->GetPosition();
  const float angle = b->body->GetAngle();
  if (p == b->written && angle == b->writtenAngle) return;  // still: the transform already agrees
  b->written = p;
  b->writtenAngle = angle;
  placeTransform(b, p, angle, quietly);
}

void Impl::placeTransform(BodyRec* b, b2Vec2 p, float angle, bool quietly) {
  Transform& t = b->object->transform();
  const Quat turn{0, 0, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
  if (!b->object->parent()) {
    const Quat q = t.localRotation();
    // keep a turn about x or y (a mirrored sprite), change only the turn about z
    const Quat turned = q.x == 0 && q.y == 0 ? turn : Quat::aroundZ(angle * kRad2Deg - q.angleZ()) * q;
    t.setLocalPose({p.x, p.y, t.localPosition().z}, turned, quietly);
    return;
  }
  // What setPosition / setRotation would do, with the parent's world pose looked up once. The depth
  // to keep and the rotation are the body's world pose where that is kept from a read since (drawn).
  const Transform::WorldPose& up = b->object->parent()->transform().worldPose();
  const bool kept = t.worldPoseKept();
  const float z = kept ? t.worldPose().position.z : up.transformPoint(t.localPosition()).z;
  const Vec3 local = up.inverseTransformPoint({p.x, p.y, z});
  const Quat q = kept ? t.worldPose().rotation : up.rotation * t.localRotation();
  const Quat turned = std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f
                          ? turn
                          : Quat::aroundZ(angle * kRad2Deg - q.angleZ()) * q;
  t.setLocalPose(local, up.rotation.inverse() * turned, quietly);
}

// ---- drawing between steps ----

void Impl::showBetweenSteps(float fraction) {
  showStepped();
  for (BodyRec* b : movers) {
    const b2Vec2 now = b->body->GetPosition();
    const float angle = b->body->GetAngle();
    if (b->before == now && b->beforeAngle == angle) continue;
    // Only where the transform shows the last step: a pose set by code since then is drawn as it is.
    if (!(b->written == now && b->writtenAngle == angle)) continue;
    shownBetween.emplace_back(b, b->object->transform().local());
    const b2Vec2 at = b->before + fraction * (now - b->before);
    placeTransform(b, at, b->beforeAngle + fraction * (angle - b->beforeAngle));
  }
}

void Impl::showStepped() {
  // Children were placed after their parents; each gets back exactly what it held.
  for (auto it = shownBetween.rbegin(); it != shownBetween.rend(); ++it)
    it->first->object->transform().restore(it->second);
  shownBetween.clear();
}

}  // namespace td::physics_detail
