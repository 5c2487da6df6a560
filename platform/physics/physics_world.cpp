#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/physics/physics_impl.h"
#include "platform/physics/polygon_pieces.h"

namespace td {

using namespace physics_detail;

namespace {

b2Vec2 b2v(Vec2 v) {
  return {v.x, v.y};
}
Vec2 tdv(b2Vec2 v) {
  return {v.x, v.y};
}

b2BodyType b2type(BodyType t) {
  switch (t) {
    case BodyType::Dynamic:
      return b2_dynamicBody;
    case BodyType::Kinematic:
      return b2_kinematicBody;
    default:
      return b2_staticBody;
  }
}

int depthOf(const Object& o) {
  int d = 0;
  for (const Object* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

/// Transform::changeStamp(), inline: it runs for every simulated body before every step.
inline uint64_t stampOf(const Object* o) {
  uint64_t s = o->transform().ownStamp();
  for (o = o->parent(); o; o = o->parent()) s = std::max(s, o->transform().ownStamp());
  return s;
}

/// The newest own stamp of the objects from `o` up to, not including, `stop`.
uint64_t chainStamp(const Object* o, const Object* stop) {
  uint64_t s = 0;
  for (; o && o != stop; o = o->parent()) s = std::max(s, o->transform().ownStamp());
  return s;
}

/// A world point in the local frame of an object's pose (position and z turn, without scale).
Vec2 toPoseLocal(const Transform& t, Vec3 world) {
  const Vec3 p = t.position();
  const float a = t.angleZ() * kDeg2Rad, c = std::cos(a), s = std::sin(a);
  const float dx = world.x - p.x, dy = world.y - p.y;
  return {c * dx + s * dy, -s * dx + c * dy};
}

PhysicsSettings settingsFor(World& w) {
  if (w.contentDir().empty()) return {};
  const std::string path = w.contentDir() + "/physics.json";
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  try {
    return PhysicsSettings::fromFile(path, "content/physics.json");
  } catch (const ContentError& e) {
    w.fail(e.what());
    return {};
  }
}

template <class T>
void eraseValue(std::vector<T>& v, const T& x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}

}  // namespace

// ---- the service ----

PhysicsWorld::PhysicsWorld(World& world) : PhysicsWorld(world, settingsFor(world)) {}

PhysicsWorld::PhysicsWorld(World& world, PhysicsSettings settings)
    : impl_(std::make_unique<Impl>(world, std::move(settings))) {}

PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const {
  return impl_->settings;
}

void PhysicsWorld::setGravity(Vec2 g) {
  impl_->settings.gravity = g;
  impl_->b2.SetGravity(b2v(g));
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
  impl_->setLayersCollide(a, b, collide);
}

std::vector<Collider2D*> PhysicsWorld::overlapCircle(Vec2 center, float radius, LayerMask mask,
                                                     bool includeTriggers) {
  return impl_->overlapCircle(center, radius, mask, includeTriggers);
}

std::vector<Collider2D*> PhysicsWorld::overlapPoint(Vec2 point, LayerMask mask, bool includeTriggers) {
  return impl_->overlapPoint(point, mask, includeTriggers);
}

void PhysicsWorld::debugView(PhysicsDebugView& out) {
  impl_->debugView(out);
}
size_t PhysicsWorld::bodyCount() const {
  return impl_->bodyCount();
}
size_t PhysicsWorld::jointCount() const {
  return impl_->jointCount();
}
void PhysicsWorld::simulate(double step) {
  impl_->simulate(step);
}

namespace physics_detail {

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

// ---- bodies ----

Rigidbody2D* Impl::nearestBody(const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    if (auto* rb = p->getComponent<Rigidbody2D>()) return rb;
  return nullptr;
}

BodyRec* Impl::bodyFor(Rigidbody2D& rb) {
  if (rb.rec_.value) return rb.rec_.value;
  auto* r = new BodyRec;
  r->impl = this;
  r->comp = &rb;
  r->object = &rb.object();
  const Transform& t = r->object->transform();
  const Vec3 p = t.position();
  b2BodyDef d;
  d.type = b2type(rb.bodyType_);
  d.position.Set(p.x, p.y);
  d.angle = t.angleZ() * kDeg2Rad;
  d.linearVelocity = b2v(rb.startVelocity_);
  d.angularVelocity = rb.startAngularVelocity_ * kDeg2Rad;
  d.linearDamping = rb.linearDamping_;
  d.angularDamping = rb.angularDamping_;
  d.gravityScale = rb.gravityScale.get();
  d.fixedRotation = rb.freezeRotation_;
  d.enabled = false;
  d.userData.pointer = reinterpret_cast<uintptr_t>(r);
  r->body = b2.CreateBody(&d);
  r->written = d.position;
  r->writtenAngle = d.angle;
  r->scale = t.lossyScale().xy();
  r->depth = depthOf(*r->object);
  rb.rec_.value = r;
  applyMass(r);
  rehomeBelow(r);
  return r;
}

void Impl::rehomeBelow(BodyRec* b) {
  // Colliders that were static, or on a body further up, belong to the new body from now on.
  std::vector<Object*> stack{b->object};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    for (auto& c : o->components())
      if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && col->rec_.value && col->rec_.value->host &&
                                                          col->rec_.value->host != b &&
                                                          nearestBody(*o) == b->comp) {
        detach(col->rec_.value);
        queue(col->rec_.value);
      }
    for (auto& ch : o->children()) stack.push_back(ch.get());
  }
}

void Impl::addSynced(BodyRec* b) {
  if (b->syncIndex >= 0) return;
  b->syncIndex = static_cast<int>(synced.size());
  synced.push_back({b->object, b->object->transform().changeStamp(), b, b->object->layer()});
  layerChanged(b, b->object->layer());  // it may have changed while the body was out
}

void Impl::removeSynced(BodyRec* b) {
  if (b->syncIndex < 0) return;
  const Synced last = synced.back();
  synced[static_cast<size_t>(b->syncIndex)] = last;
  last.body->syncIndex = b->syncIndex;
  synced.pop_back();
  b->syncIndex = -1;
}

void Impl::setMover(BodyRec* b, bool mover) {
  if (b->mover == mover) return;
  b->mover = mover;
  if (!mover) {
    eraseValue(movers, b);
    return;
  }
  // Parents first, so that a child's pose is written after its parent's.
  auto at = std::upper_bound(movers.begin(), movers.end(), b->depth,
                             [](int d, const BodyRec* x) { return d < x->depth; });
  movers.insert(at, b);
}

void Impl::bodyEnabled(BodyRec* r) {
  const Transform& t = r->object->transform();
  const Vec3 p = t.position();
  r->body->SetTransform({p.x, p.y}, t.angleZ() * kDeg2Rad);
  r->body->SetEnabled(true);
  r->written = r->body->GetPosition();
  r->writtenAngle = r->body->GetAngle();
  r->wasAwake = true;
  addSynced(r);
  setMover(r, r->body->GetType() != b2_staticBody);
}

void Impl::bodyDisabled(BodyRec* r) {
  r->body->SetEnabled(false);
  removeSynced(r);
  setMover(r, false);
}

void Impl::releaseBody(Rigidbody2D& rb) {
  BodyRec* r = rb.rec_.value;
  if (!r) return;
  rb.rec_.value = nullptr;
  removeSynced(r);
  setMover(r, false);
  std::vector<ColliderRec*> cols = std::move(r->colliders);
  b2.DestroyBody(r->body);  // ends its contacts and joints
  for (ColliderRec* c : cols) {
    c->fixtures.clear();
    c->backFaces.clear();
    c->host = nullptr;
    removeActive(c);
    if (c->comp && c->comp->isActiveAndEnabled()) queue(c);  // to the next body up, or static
  }
  delete r;
}

void Impl::applyMass(BodyRec* b) {
  if (!b->comp || b->body->GetType() != b2_dynamicBody) return;
  b->body->ResetMassData();
  const float m = b->comp->mass_;
  if (m <= 0) return;
  b2MassData md;
  b->body->GetMassData(&md);
  if (md.I > 0 && md.mass > 0) {
    md.I *= m / md.mass;
  } else {  // no colliders with area: a disc of half a unit
    md.center.SetZero();
    md.I = 0.125f * m;
  }
  md.mass = m;
  b->body->SetMassData(&md);
}

void Impl::bodyTypeChanged(BodyRec* r) {
  const BodyType t = r->comp->bodyType_;
  r->body->SetType(b2type(t));
  if (r->syncIndex >= 0) setMover(r, t != BodyType::Static);
  applyMass(r);
}

void Impl::writePose(BodyRec* b) {
  const b2Vec2 p = b->body->GetPosition();
  const float angle = b->body->GetAngle();
  if (p == b->written && angle == b->writtenAngle) return;  // still: the transform already agrees
  b->written = p;
  b->writtenAngle = angle;
  Transform& t = b->object->transform();
  const Quat turn{0, 0, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
  if (!b->object->parent()) {
    const Quat q = t.localRotation();
    t.setLocalPosition({p.x, p.y, t.localPosition().z});
    if (q.x == 0 && q.y == 0)
      t.setLocalRotation(turn);
    else  // keep a turn about x or y (a mirrored sprite), change only the turn about z
      t.setLocalRotation(Quat::aroundZ(angle * kRad2Deg - q.angleZ()) * q);
    return;
  }
  t.setPosition({p.x, p.y, t.position().z});
  const Quat q = t.rotation();
  if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f)
    t.setRotation(turn);
  else
    t.setRotation(Quat::aroundZ(angle * kRad2Deg - q.angleZ()) * q);
}

// ---- colliders ----

ColliderRec* Impl::colliderFor(Collider2D& c) {
  if (c.rec_.value) return c.rec_.value;
  auto* r = new ColliderRec;
  r->impl = this;
  r->comp = &c;
  r->object = &c.object();
  r->serial = nextSerial++;
  c.rec_.value = r;
  return r;
}

void Impl::queue(ColliderRec* r) {
  if (r->pending) return;
  r->pending = true;
  pendingColliders.push_back(r);
}

void Impl::colliderEnabled(ColliderRec* r) {
  queue(r);
}

void Impl::colliderDisabled(ColliderRec* r) {
  detach(r);
}

void Impl::colliderChanged(ColliderRec* r) {
  if (!r->host) return;  // built from the current values when it joins
  detach(r);
  queue(r);
}

void Impl::releaseCollider(Collider2D& c) {
  ColliderRec* r = c.rec_.value;
  if (!r) return;
  c.rec_.value = nullptr;
  r->comp = nullptr;  // the contacts it ends now are not reported
  detach(r);
  if (r->pending) eraseValue(pendingColliders, r);
  eraseValue(rebuilds, r);
  std::erase_if(pairs, [r](const PairRef& p) { return p.a == r || p.b == r; });
  delete r;
}

void Impl::removeActive(ColliderRec* r) {
  if (r->activeIndex < 0) return;
  ColliderRec* last = active.back();
  active[static_cast<size_t>(r->activeIndex)] = last;
  last->activeIndex = r->activeIndex;
  active.pop_back();
  r->activeIndex = -1;
  if (r->onChild) eraseValue(onChildren, r);
}

void Impl::attach(ColliderRec* r) {
  Collider2D& c = *r->comp;
  BodyRec* host = nullptr;
  if (Rigidbody2D* rb = nearestBody(c.object())) {
    host = bodyFor(*rb);
  } else {
    auto h = std::make_unique<BodyRec>();
    h->impl = this;
    h->object = r->object;
    const Transform& t = r->object->transform();
    const Vec3 p = t.position();
    b2BodyDef d;
    d.type = b2_staticBody;
    d.position.Set(p.x, p.y);
    d.angle = t.angleZ() * kDeg2Rad;
    d.userData.pointer = reinterpret_cast<uintptr_t>(h.get());
    h->body = b2.CreateBody(&d);
    h->scale = t.lossyScale().xy();
    h->depth = depthOf(*r->object);
    host = h.get();
    r->holder = std::move(h);
    addSynced(host);
  }
  r->host = host;
  host->colliders.push_back(r);
  r->onChild = host->object != r->object;
  if (r->onChild) r->childStamp = chainStamp(r->object, host->object);
  r->layer = r->object->layer();
  buildFixtures(r);
  r->activeIndex = static_cast<int>(active.size());
  active.push_back(r);
  if (r->onChild) onChildren.push_back(r);
  if (host->comp) applyMass(host);
}

void Impl::detach(ColliderRec* r) {
  BodyRec* h = r->host;
  if (!h) return;
  for (b2Fixture* f : r->fixtures) h->body->DestroyFixture(f);
  for (b2Fixture* f : r->backFaces) h->body->DestroyFixture(f);
  r->fixtures.clear();
  r->backFaces.clear();
  eraseValue(h->colliders, r);
  removeActive(r);
  r->host = nullptr;
  if (r->holder) {
    removeSynced(r->holder.get());
    b2.DestroyBody(r->holder->body);
    r->holder.reset();
  } else {
    applyMass(h);
  }
}

void Impl::buildFixtures(ColliderRec* r) {
  Collider2D& c = *r->comp;
  shapes.clear();
  if (std::string why = c.buildShapes(shapes); !why.empty())
    problem(r->reported, c, why + "; it is left out");
  const Vec2 offset = c.offset_;

  const Transform& ct = r->object->transform();
  const Transform& bt = r->host->object->transform();
  const Vec3 scale = ct.lossyScale();
  const float radiusScale = std::max(std::fabs(scale.x), std::fabs(scale.y));
  auto toBody = [&](Vec2 p) {
    return b2v(toPoseLocal(bt, ct.transformPoint({p.x + offset.x, p.y + offset.y, 0})));
  };

  b2FixtureDef fd;
  fd.density = c.density_;
  fd.friction = c.friction_;
  fd.restitution = c.bounciness_;
  fd.isSensor = c.isTrigger.get();
  fd.userData.pointer = reinterpret_cast<uintptr_t>(r);
  b2Body* body = r->host->body;
  std::vector<Vec2> pts;
  for (const ColliderShape& s : shapes) {
    switch (s.kind) {
      case ColliderShape::Kind::Circle: {
        b2CircleShape circle;
        circle.m_p = toBody(s.center);
        circle.m_radius = s.radius * radiusScale;
        if (!(circle.m_radius >= kMinPointGap)) {
          problem(
              r->reported, c,
              "is too small to simulate (radius " + std::to_string(circle.m_radius) + "); it is left out");
          break;
        }
        fd.shape = &circle;
        r->fixtures.push_back(body->CreateFixture(&fd));
        break;
      }
      case ColliderShape::Kind::Polygon: {
        pts.clear();
        for (Vec2 p : s.points) pts.push_back(tdv(toBody(p)));
        const std::vector<Vec2> hull = usableHull(pts);
        if (hull.empty()) {
          problem(r->reported, c, "has a piece too small or too thin to simulate; the piece is left out");
          break;
        }
        b2Vec2 v[kMaxPieceVertices];
        for (size_t i = 0; i < hull.size(); ++i) v[i] = b2v(hull[i]);
        b2PolygonShape poly;
        poly.Set(v, static_cast<int32>(hull.size()));
        fd.shape = &poly;
        r->fixtures.push_back(body->CreateFixture(&fd));
        break;
      }
      case ColliderShape::Kind::Chain:
      case ColliderShape::Kind::Loop: {
        const bool loop = s.kind == ColliderShape::Kind::Loop;
        pts.clear();
        for (Vec2 p : s.points) pts.push_back(tdv(toBody(p)));
        if (std::string why = chainProblem(pts, loop); !why.empty()) {
          problem(r->reported, c, "is not a usable edge chain: it " + why + "; it is left out");
          break;
        }
        for (int side = 0; side < 2; ++side) {
          std::vector<b2Vec2> v;
          for (Vec2 p : pts) v.push_back(b2v(p));
          if (side == 1) std::reverse(v.begin(), v.end());
          b2ChainShape chain;
          const auto n = static_cast<int32>(v.size());
          if (loop) {
            chain.CreateLoop(v.data(), n);
          } else {
            const b2Vec2 prev = v[0] + (v[0] - v[1]);
            const b2Vec2 next = v[v.size() - 1] + (v[v.size() - 1] - v[v.size() - 2]);
            chain.CreateChain(v.data(), n, prev, next);
          }
          fd.shape = &chain;
          (side == 0 ? r->fixtures : r->backFaces).push_back(body->CreateFixture(&fd));
        }
        break;
      }
    }
  }
  r->multi = r->fixtures.size() + r->backFaces.size() > 1;
}

void Impl::updateMaterial(ColliderRec* r) {
  if (!r->host) return;
  const Collider2D& c = *r->comp;
  for (auto* list : {&r->fixtures, &r->backFaces})
    for (b2Fixture* f : *list) {
      f->SetDensity(c.density_);
      f->SetFriction(c.friction_);
      f->SetRestitution(c.bounciness_);
    }
  for (b2ContactEdge* e = r->host->body->GetContactList(); e; e = e->next)
    if (recOf(e->contact->GetFixtureA()) == r || recOf(e->contact->GetFixtureB()) == r) {
      e->contact->ResetFriction();
      e->contact->ResetRestitution();
    }
  applyMass(r->host);
}

// ---- joints ----

JointRec* Impl::jointFor(HingeJoint2D& j) {
  if (j.rec_.value) return j.rec_.value;
  auto* r = new JointRec;
  r->impl = this;
  r->comp = &j;
  j.rec_.value = r;
  return r;
}

void Impl::jointEnabled(JointRec* r) {
  if (r->index < 0) {
    r->index = static_cast<int>(joints.size());
    joints.push_back(r);
  }
  if (!r->pending && !r->joint) {
    r->pending = true;
    pendingJoints.push_back(r);
  }
}

void Impl::jointDisabled(JointRec* r) {
  destroyJoint(r);
  if (r->index >= 0) {
    JointRec* last = joints.back();
    joints[static_cast<size_t>(r->index)] = last;
    last->index = r->index;
    joints.pop_back();
    r->index = -1;
  }
}

void Impl::releaseJoint(HingeJoint2D& j) {
  JointRec* r = j.rec_.value;
  if (!r) return;
  j.rec_.value = nullptr;
  jointDisabled(r);
  if (r->pending) eraseValue(pendingJoints, r);
  delete r;
}

void Impl::remakeJoint(JointRec* r) {
  // A new hinge: anchors and angles are worked out again from where the bodies are now.
  destroyJoint(r);
  r->resolved = false;
  r->reported = false;
  if (r->index >= 0 && !r->broken && !r->pending) {
    r->pending = true;
    pendingJoints.push_back(r);
  }
}

void Impl::destroyJoint(JointRec* r) {
  if (!r->joint) return;
  b2.DestroyJoint(r->joint);
  r->joint = nullptr;
}

void Impl::SayGoodbye(b2Joint* j) {
  // One of its bodies went away; the hinge stays without a constraint until its settings change.
  reinterpret_cast<JointRec*>(j->GetUserData().pointer)->joint = nullptr;
}

void Impl::createJoint(JointRec* r) {
  HingeJoint2D& h = *r->comp;
  Rigidbody2D* own = h.object().getComponent<Rigidbody2D>();
  if (!own) return problem(r->reported, h, "needs a Rigidbody2D on its own object; it holds nothing");
  Rigidbody2D* other = h.connectedBody_.get();
  if (h.connectedBody_.raw() && !other) return;  // the connected body is gone
  if (other == own) return problem(r->reported, h, "is connected to its own body; it holds nothing");
  BodyRec* a = bodyFor(*own);
  BodyRec* b = other ? bodyFor(*other) : nullptr;
  const Transform& ta = own->object().transform();
  if (!r->resolved) {
    const Vec3 wa = ta.transformPoint({h.anchor_.x, h.anchor_.y, 0});
    r->ownLocal = toPoseLocal(ta, wa);
    if (b) {
      const Transform& tb = other->object().transform();
      r->connectedLocal =
          h.autoConfigure_
              ? toPoseLocal(tb, wa)
              : toPoseLocal(tb, tb.transformPoint({h.connectedAnchor_.x, h.connectedAnchor_.y, 0}));
      r->referenceAngle = (ta.angleZ() - tb.angleZ()) * kDeg2Rad;
    } else {
      r->connectedLocal = h.autoConfigure_ ? wa.xy() : h.connectedAnchor_;
      r->referenceAngle = ta.angleZ() * kDeg2Rad;
    }
    r->resolved = true;
  }
  b2RevoluteJointDef d;
  d.bodyA = b ? b->body : ground;
  d.bodyB = a->body;
  d.localAnchorA = b2v(r->connectedLocal);
  d.localAnchorB = b2v(r->ownLocal);
  d.referenceAngle = r->referenceAngle;
  d.enableLimit = h.useLimits_;
  d.lowerAngle = std::min(h.lowerAngle_, h.upperAngle_) * kDeg2Rad;
  d.upperAngle = std::max(h.lowerAngle_, h.upperAngle_) * kDeg2Rad;
  d.enableMotor = h.useMotor_;
  d.motorSpeed = h.motorSpeed_ * kDeg2Rad;
  d.maxMotorTorque = h.maxMotorTorque_;
  d.collideConnected = h.enableCollision_;
  d.userData.pointer = reinterpret_cast<uintptr_t>(r);
  r->joint = static_cast<b2RevoluteJoint*>(b2.CreateJoint(&d));
}

size_t Impl::jointCount() const {
  size_t n = 0;
  for (const JointRec* j : joints) n += j->joint != nullptr;
  return n;
}

// ---- before the step ----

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
}

void Impl::prepare() {
  flush();
  if (refilterAll) {
    refilterAll = false;
    for (ColliderRec* r : active) refilter(r);
  }
  for (Synced& e : synced) {
    // The contact filter sees a new layer from this step on.
    if (const int layer = e.object->layer(); layer != e.layer) {
      e.layer = layer;
      layerChanged(e.body, layer);
    }
    const uint64_t stamp = stampOf(e.object);
    if (stamp == e.stamp) continue;
    // Moved by code: the body goes where the transform is.
    e.stamp = stamp;
    BodyRec* b = e.body;
    const Transform& t = e.object->transform();
    const Vec3 p = t.position();
    b->body->SetTransform({p.x, p.y}, t.angleZ() * kDeg2Rad);
    b->written = b->body->GetPosition();
    b->writtenAngle = b->body->GetAngle();
    if (b->body->GetType() != b2_staticBody) b->body->SetAwake(true);
    const Vec2 sc = t.lossyScale().xy();
    if (sc != b->scale) {
      b->scale = sc;
      for (ColliderRec* c : b->colliders) rebuilds.push_back(c);
    }
  }
  for (ColliderRec* r : onChildren) {
    if (const int layer = r->object->layer(); layer != r->layer) {
      r->layer = layer;
      refilter(r);
    }
    if (chainStamp(r->object, r->host->object) != r->childStamp) rebuilds.push_back(r);
  }
  if (!rebuilds.empty()) {
    for (size_t i = 0; i < rebuilds.size(); ++i) colliderChanged(rebuilds[i]);
    rebuilds.clear();
  }
  flush();
}

void Impl::layerChanged(BodyRec* b, int layer) {
  for (ColliderRec* c : b->colliders)
    if (c->object == b->object && c->layer != layer) {
      c->layer = layer;
      refilter(c);
    }
}

void Impl::refilter(ColliderRec* r) {
  for (auto* list : {&r->fixtures, &r->backFaces})
    for (b2Fixture* f : *list) f->Refilter();
  // Pairs the filter refused before are looked for again at the start of the step (setting the pose
  // asks for that), and a body at rest wakes so that a contact it loses lets it fall.
  b2Body* b = r->host->body;
  if (b->GetType() != b2_staticBody) b->SetAwake(true);
  b->SetTransform(b->GetPosition(), b->GetAngle());
}

void Impl::setLayersCollide(int a, int b, bool collide) {
  settings.setCollides(a, b, collide);
  refilterAll = true;
}

// ---- the step ----

void Impl::simulate(double step) {
  lastStep = step;
  prepare();
  b2.Step(static_cast<float>(step), settings.velocityIterations, settings.positionIterations);
  for (BodyRec* b : movers) {
    const bool awake = b->body->IsAwake();
    uint64_t& stamp = synced[static_cast<size_t>(b->syncIndex)].stamp;
    // A body under a parent body that just moved is put back where the simulation has it, too.
    const bool carried = stampOf(b->object) != stamp;
    if (awake || b->wasAwake || carried) {
      if (carried || !awake) b->writtenAngle = std::nanf("");  // write even if the simulation did not move it
      writePose(b);
      stamp = stampOf(b->object);
    }
    b->wasAwake = awake;
  }
  checkBreaks(step);
  deliverContacts();
  deliverBreaks();
}

void Impl::checkBreaks(double step) {
  const float invDt = static_cast<float>(1.0 / step);
  for (JointRec* r : joints) {
    if (!r->joint) continue;
    HingeJoint2D& h = *r->comp;
    const bool byForce = h.breakForce < HingeJoint2D::kUnbreakable;
    const bool byTorque = h.breakTorque < HingeJoint2D::kUnbreakable;
    if (!byForce && !byTorque) continue;
    const float force = r->joint->GetReactionForce(invDt).Length();
    const float torque = std::fabs(r->joint->GetReactionTorque(invDt));
    if ((byForce && force > h.breakForce) || (byTorque && torque > h.breakTorque)) {
      destroyJoint(r);
      r->broken = true;
      broken.emplace_back(&h);
    }
  }
}

// ---- contacts ----

int Impl::pairRef(const ColliderRec* a, const ColliderRec* b, int delta) {
  if (b < a) std::swap(a, b);
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].a != a || pairs[i].b != b) continue;
    const int n = pairs[i].count += delta;
    if (n <= 0) {
      pairs[i] = pairs.back();
      pairs.pop_back();
      return 0;
    }
    return n;
  }
  if (delta <= 0) return 0;
  pairs.push_back({a, b, delta});
  return delta;
}

void Impl::BeginContact(b2Contact* c) {
  b2Fixture* fa = c->GetFixtureA();
  b2Fixture* fb = c->GetFixtureB();
  ColliderRec* a = recOf(fa);
  ColliderRec* b = recOf(fb);
  if ((a->multi || b->multi) && pairRef(a, b, 1) > 1) return;  // already touching through another piece
  if (!a->comp || !b->comp) return;
  ContactEvent& e = events.emplace_back();
  e.a.reset(a->comp);
  e.b.reset(b->comp);
  if (fa->IsSensor() || fb->IsSensor()) {
    e.kind = ContactEvent::TriggerEnter;
    return;
  }
  e.kind = ContactEvent::CollisionEnter;
  b2WorldManifold wm;
  c->GetWorldManifold(&wm);
  e.pointCount = c->GetManifold()->pointCount;
  e.normal = tdv(wm.normal);
  for (int i = 0; i < e.pointCount; ++i) e.points[i] = tdv(wm.points[i]);
  b2Body* ba = fa->GetBody();
  b2Body* bb = fb->GetBody();
  const b2Vec2 at = e.pointCount > 0 ? wm.points[0] : ba->GetWorldCenter();
  e.velA = tdv(ba->GetLinearVelocityFromWorldPoint(at));
  e.velB = tdv(bb->GetLinearVelocityFromWorldPoint(at));
}

void Impl::EndContact(b2Contact* c) {
  b2Fixture* fa = c->GetFixtureA();
  b2Fixture* fb = c->GetFixtureB();
  ColliderRec* a = recOf(fa);
  ColliderRec* b = recOf(fb);
  if ((a->multi || b->multi) && pairRef(a, b, -1) > 0) return;  // still touching through another piece
  if (!a->comp || !b->comp || !(fa->IsSensor() || fb->IsSensor())) return;
  ContactEvent& e = events.emplace_back();
  e.kind = ContactEvent::TriggerExit;
  e.a.reset(a->comp);
  e.b.reset(b->comp);
}

bool Impl::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  const int la = recOf(fa)->layer, lb = recOf(fb)->layer;
  return (settings.collisionMask[static_cast<size_t>(la)] >> lb) & 1u;
}

template <class Call, class Still>
void Impl::send(Object& o, Call&& call, Still&& still) {
  if (!o.alive() || !o.activeInHierarchy()) return;
  const size_t base = recipients.size();
  for (auto& c : o.components()) recipients.push_back(c.get());
  const size_t end = recipients.size();
  for (size_t i = base; i < end; ++i) {
    if (!still() || !o.activeInHierarchy()) break;
    Component* c = recipients[i];  // components destroyed meanwhile stay in memory until the frame ends
    if (c->alive() && c->created()) call(*c);
  }
  recipients.resize(base);
}

void Impl::deliverCollision(Collider2D& own, Collider2D& other, const ContactEvent& e, bool flip) {
  Collision2D col;
  col.collider = &other;
  col.rigidbody = other.attachedRigidbody();
  col.object = col.rigidbody ? &col.rigidbody->object() : &other.object();
  col.ownCollider = &own;
  col.ownRigidbody = own.attachedRigidbody();
  col.contactCount = e.pointCount;
  for (int i = 0; i < e.pointCount; ++i) col.contacts[i] = {e.points[i], flip ? -e.normal : e.normal};
  col.relativeVelocity = flip ? e.velB - e.velA : e.velA - e.velB;
  auto still = [&] { return own.alive() && other.alive(); };
  auto call = [&](Component& k) { k.onCollisionEnter(col); };
  send(own.object(), call, still);
  if (col.ownRigidbody && &col.ownRigidbody->object() != &own.object() && still())
    send(col.ownRigidbody->object(), call, still);
}

void Impl::deliverTrigger(Collider2D& own, Collider2D& other, bool enter) {
  auto still = [&] { return own.alive() && other.alive(); };
  auto call = [&](Component& k) {
    if (enter)
      k.onTriggerEnter(other);
    else
      k.onTriggerExit(other);
  };
  Rigidbody2D* body = own.attachedRigidbody();
  send(own.object(), call, still);
  if (body && &body->object() != &own.object() && still()) send(body->object(), call, still);
}

void Impl::deliverContacts() {
  // Messages caused by the handlers themselves (a collider switched off) wait for the next step.
  delivering.swap(events);
  for (const ContactEvent& e : delivering) {
    Collider2D* a = e.a.get();
    Collider2D* b = e.b.get();
    if (!a || !b) continue;
    switch (e.kind) {
      case ContactEvent::CollisionEnter:
        deliverCollision(*a, *b, e, false);
        if (a->alive() && b->alive()) deliverCollision(*b, *a, e, true);
        break;
      case ContactEvent::TriggerEnter:
      case ContactEvent::TriggerExit: {
        const bool enter = e.kind == ContactEvent::TriggerEnter;
        deliverTrigger(*a, *b, enter);
        if (a->alive() && b->alive()) deliverTrigger(*b, *a, enter);
        break;
      }
    }
  }
  delivering.clear();
}

void Impl::deliverBreaks() {
  if (broken.empty()) return;
  breaking.swap(broken);
  for (auto& h : breaking) {
    HingeJoint2D* j = h.get();
    if (!j) continue;
    send(
        j->object(), [&](Component& k) { k.onJointBroken(*j); }, [&] { return h.get() != nullptr; });
    if (HingeJoint2D* still = h.get()) world.destroy(still);
  }
  breaking.clear();
}

// ---- queries ----

namespace {
struct Gather final : b2QueryCallback {
  std::vector<b2Fixture*>* out;
  bool ReportFixture(b2Fixture* f) override {
    out->push_back(f);
    return true;
  }
};
}  // namespace

std::vector<Collider2D*> Impl::collect(std::vector<ColliderRec*>& recs) {
  std::sort(recs.begin(), recs.end(),
            [](const ColliderRec* x, const ColliderRec* y) { return x->serial < y->serial; });
  recs.erase(std::unique(recs.begin(), recs.end()), recs.end());
  std::vector<Collider2D*> out;
  out.reserve(recs.size());
  for (ColliderRec* r : recs)
    if (r->comp) out.push_back(r->comp);
  recs.clear();
  return out;
}

std::vector<Collider2D*> Impl::overlapCircle(Vec2 center, float radius, LayerMask mask, bool triggers) {
  prepare();
  if (!(radius >= 0)) radius = 0;
  std::vector<b2Fixture*> fixtures;
  Gather g;
  g.out = &fixtures;
  b2AABB box;
  box.lowerBound = {center.x - radius, center.y - radius};
  box.upperBound = {center.x + radius, center.y + radius};
  b2.QueryAABB(&g, box);
  b2CircleShape circle;
  circle.m_p = b2v(center);
  circle.m_radius = radius;
  b2Transform identity;
  identity.SetIdentity();
  for (b2Fixture* f : fixtures) {
    ColliderRec* r = recOf(f);
    if ((!triggers && f->IsSensor()) || !mask.contains(r->object->layer())) continue;
    const b2Shape* s = f->GetShape();
    for (int32 i = 0; i < s->GetChildCount(); ++i)
      if (b2TestOverlap(&circle, 0, s, i, identity, f->GetBody()->GetTransform())) {
        found.push_back(r);
        break;
      }
  }
  return collect(found);
}

std::vector<Collider2D*> Impl::overlapPoint(Vec2 point, LayerMask mask, bool triggers) {
  prepare();
  std::vector<b2Fixture*> fixtures;
  Gather g;
  g.out = &fixtures;
  b2AABB box;
  box.lowerBound = {point.x - 1e-4f, point.y - 1e-4f};
  box.upperBound = {point.x + 1e-4f, point.y + 1e-4f};
  b2.QueryAABB(&g, box);
  for (b2Fixture* f : fixtures) {
    ColliderRec* r = recOf(f);
    if ((!triggers && f->IsSensor()) || !mask.contains(r->object->layer())) continue;
    if (f->TestPoint(b2v(point))) found.push_back(r);
  }
  return collect(found);
}

// ---- debug view ----

void Impl::debugView(PhysicsDebugView& out) {
  out.clear();
  prepare();
  for (const ColliderRec* r : active) {
    for (const b2Fixture* f : r->fixtures) {
      const b2Body* body = f->GetBody();
      const b2Transform& xf = body->GetTransform();
      PhysicsDebugView::Shape s;
      s.first = static_cast<uint32_t>(out.points.size());
      s.awake = body->IsAwake();
      s.kind = f->IsSensor()                         ? PhysicsDebugView::ShapeKind::Trigger
               : body->GetType() == b2_dynamicBody   ? PhysicsDebugView::ShapeKind::Dynamic
               : body->GetType() == b2_kinematicBody ? PhysicsDebugView::ShapeKind::Kinematic
                                                     : PhysicsDebugView::ShapeKind::Static;
      const b2Shape* shape = f->GetShape();
      switch (shape->GetType()) {
        case b2Shape::e_circle: {
          const auto* c = static_cast<const b2CircleShape*>(shape);
          const b2Vec2 centre = b2Mul(xf, c->m_p);
          constexpr int kSegments = 20;
          for (int i = 0; i < kSegments; ++i) {
            const float turn = 2 * kPi * static_cast<float>(i) / kSegments;
            out.points.push_back(
                {centre.x + c->m_radius * std::cos(turn), centre.y + c->m_radius * std::sin(turn)});
          }
          break;
        }
        case b2Shape::e_polygon: {
          const auto* p = static_cast<const b2PolygonShape*>(shape);
          for (int32 i = 0; i < p->m_count; ++i) out.points.push_back(tdv(b2Mul(xf, p->m_vertices[i])));
          break;
        }
        case b2Shape::e_chain: {
          const auto* c = static_cast<const b2ChainShape*>(shape);
          for (int32 i = 0; i < c->m_count; ++i) out.points.push_back(tdv(b2Mul(xf, c->m_vertices[i])));
          s.closed = false;  // a loop repeats its first point at the end
          break;
        }
        default:
          break;
      }
      s.count = static_cast<uint32_t>(out.points.size()) - s.first;
      out.shapes.push_back(s);
    }
  }
  const float invDt = static_cast<float>(1.0 / lastStep);
  for (const JointRec* r : joints) {
    if (!r->joint) continue;
    const HingeJoint2D& h = *r->comp;
    PhysicsDebugView::Joint j;
    j.anchor = tdv(r->joint->GetAnchorB());
    j.connectedAnchor = tdv(r->joint->GetAnchorA());
    j.bodyCenter = tdv(r->joint->GetBodyB()->GetPosition());
    j.connectedCenter = tdv(r->joint->GetBodyA()->GetPosition());
    const bool byForce = h.breakForce < HingeJoint2D::kUnbreakable;
    const bool byTorque = h.breakTorque < HingeJoint2D::kUnbreakable;
    j.breakable = byForce || byTorque;
    if (byForce) j.load = h.breakForce > 0 ? r->joint->GetReactionForce(invDt).Length() / h.breakForce : 1;
    if (byTorque)
      j.load = std::max(
          j.load, h.breakTorque > 0 ? std::fabs(r->joint->GetReactionTorque(invDt)) / h.breakTorque : 1);
    out.joints.push_back(j);
  }
}

}  // namespace physics_detail

}  // namespace td
