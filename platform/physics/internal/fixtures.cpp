// Collider records: the fixtures built from a collider's shapes on its body (or on a hidden static
// one), their material and their layer filter.
#include <algorithm>
#include <cmath>

#include "platform/physics/internal/physics_impl.h"
#include "platform/physics/internal/polygon_pieces.h"

namespace td::physics_detail {

// Makes the record on first use; later calls return the same one. The collider's rec_ points to it
// until releaseCollider deletes it.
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

// Fixtures are not edited in place: the collider leaves its body and waits in the queue to be
// built anew.
void Impl::colliderChanged(ColliderRec* r) {
  if (!r->host) return;  // built from the current values when it joins
  detach(r);
  queue(r);
}

// The order matters. Fixtures point back to the record and EndContact reads it, so detach must run
// before the delete. The queues and pair counts are cleared too, or they would keep a dangling
// pointer, and a new record at the same address could inherit an old count.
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

// Constant-time removal: the last record takes the free place and its index is corrected. The
// index of r is set to -1 after that, which also holds when r is itself the last one.
void Impl::removeActive(ColliderRec* r) {
  if (r->activeIndex < 0) return;
  ColliderRec* last = active.back();
  active[static_cast<size_t>(r->activeIndex)] = last;
  last->activeIndex = r->activeIndex;
  active.pop_back();
  r->activeIndex = -1;
  if (r->onChild) {
    eraseValue(onChildren, r);
    recheck = true;
  }
}

// Puts the collider on the body of the nearest Rigidbody2D, or makes a hidden static body at the
// object's pose. Expects a live comp and no current host. The host is set before buildFixtures,
// which places the shapes in its frame, and mass is applied last, once the fixtures exist.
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
  // Remembers the newest change between collider and body, so a later move of the child relative
  // to its body can be noticed.
  if (r->onChild) r->childStamp = chainStamp(r->object, host->object);
  r->layer = r->object->layer();
  buildFixtures(r);
  r->activeIndex = static_cast<int>(active.size());
  active.push_back(r);
  if (r->onChild) {
    onChildren.push_back(r);
    recheck = true;
  }
  if (host->comp) applyMass(host);
}

// Undoes attach, and does nothing for a record without a host. Destroying a touching fixture makes
// Box2D call EndContact at once, so the record must still be intact here.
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
    // The Box2D body goes before the holder, since its user data points to the holder.
    b2.DestroyBody(r->holder->body);
    r->holder.reset();
  } else {
    applyMass(h);
  }
}

// Turns the collider's shapes into fixtures in the body's frame. Box2D bodies have no scale, so it
// is baked into the points, and a change of scale needs a rebuild. CreateFixture clones the shape,
// which is why shapes on the stack will do. A piece that can't be simulated is reported and
// skipped while the others are still built.
void Impl::buildFixtures(ColliderRec* r) {
  Collider2D& c = *r->comp;
  shapes.clear();
  if (std::string why = c.buildShapes(shapes); !why.empty())
    problem(r->reported, c, why + "; it is left out");
  const Vec2 offset = c.offset_;

  const Transform& ct = r->object->transform();
  const Transform& bt = r->host->object->transform();
  const Vec3 scale = ct.lossyScale();
  // A Box2D circle can't become an ellipse, so the larger axis counts: scale (2, -3) makes a
  // radius of 0.5 into 1.5.
  const float radiusScale = std::max(std::fabs(scale.x), std::fabs(scale.y));
  // From collider space to world and back into the body's unscaled pose. For a collider on the
  // body's own object at (10, 0), unrotated with scale 2 and offset (0.5, 0), the point (1, 0)
  // lies at world (13, 0) and becomes (3, 0).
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
        // Written as a negated >= so that a NaN radius is refused as well.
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
        // Checked again after the transform, because scale can bring points too close together.
        if (std::string why = chainProblem(pts, loop); !why.empty()) {
          problem(r->reported, c, "is not a usable edge chain: it " + why + "; it is left out");
          break;
        }
        // Box2D chains collide on one side, given by the direction of their points. The second
        // pass adds the reversed chain to backFaces for the other side.
        for (int side = 0; side < 2; ++side) {
          std::vector<b2Vec2> v;
          for (Vec2 p : pts) v.push_back(b2v(p));
          if (side == 1) std::reverse(v.begin(), v.end());
          b2ChainShape chain;
          const auto n = static_cast<int32>(v.size());
          if (loop) {
            chain.CreateLoop(v.data(), n);
          } else {
            // The neighbours past both ends continue the edge in a straight line: a chain starting
            // (0, 0), (1, 0) gets (-1, 0) before it. This takes at least two points.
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
  // An edge chain makes two fixtures, so even a single one is counted through pairRef.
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
  // A contact keeps the friction and restitution mixed when it was made, so existing ones need a
  // reset to take the new values. The list covers the whole body, hence the test for this
  // collider.
  for (b2ContactEdge* e = r->host->body->GetContactList(); e; e = e->next)
    if (recOf(e->contact->GetFixtureA()) == r || recOf(e->contact->GetFixtureB()) == r) {
      e->contact->ResetFriction();
      e->contact->ResetRestitution();
    }
  // SetDensity alone leaves the body's mass as it was.
  applyMass(r->host);
}

// Colliders on child objects are passed over, as they follow the layer of their own object.
void Impl::layerChanged(BodyRec* b, int layer) {
  for (ColliderRec* c : b->colliders)
    if (c->object == b->object && c->layer != layer) {
      c->layer = layer;
      refilter(c);
    }
}

// Refilter marks existing contacts, so the next step asks ShouldCollide again and drops the
// refused ones. The record must have a host and already carry its new layer.
void Impl::refilter(ColliderRec* r) {
  for (auto* list : {&r->fixtures, &r->backFaces})
    for (b2Fixture* f : *list) f->Refilter();
  // Pairs the filter refused before are looked for again at the start of the step (setting the pose
  // asks for that), and a body at rest wakes so that a contact it loses lets it fall.
  b2Body* b = r->host->body;
  if (b->GetType() != b2_staticBody) b->SetAwake(true);
  b->SetTransform(b->GetPosition(), b->GetAngle());
}

}  // namespace td::physics_detail
