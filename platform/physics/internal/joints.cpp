// Joint records: the Box2D hinge of each HingeJoint2D, made when it joins, and broken by its load.
#include <algorithm>
#include <cmath>

#include "platform/physics/internal/physics_impl.h"

namespace td::physics_detail {

JointRec* Impl::jointFor(HingeJoint2D& j) {
  if (j.rec_.value) return j.rec_.value;
  auto* r = new JointRec;
  r->impl = this;
  r->comp = &j;
  j.rec_.value = r;
  return r;
}

// Lists the joint and queues its hinge to be made later. The pending flag keeps it from being
// queued twice, even if it is disabled and enabled again while waiting.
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

// Ownership of the record stays with the component, and the resolved anchors survive. A pending
// record remains in the queue; releaseJoint takes it out before deleting it.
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
  // A disabled joint is not queued, but with resolved cleared it will work out its anchors anew
  // when next made. A broken one stays broken.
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

// Box2D calls this when a body's destruction takes the joint along, and frees the joint itself, so
// clearing the pointer is all that is needed. The joint type decides how the user data is read, so
// each joint in the world must carry the matching record.
void Impl::SayGoodbye(b2Joint* j) {
  // One of its bodies went away; the joint stays without a constraint until it is remade.
  if (j->GetType() == e_wheelJoint)
    reinterpret_cast<WheelRec*>(j->GetUserData().pointer)->joint = nullptr;
  else
    reinterpret_cast<JointRec*>(j->GetUserData().pointer)->joint = nullptr;
}

void Impl::createJoint(JointRec* r) {
  HingeJoint2D& h = *r->comp;
  Rigidbody2D* own = h.object().getComponent<Rigidbody2D>();
  if (!own) return problem(r->reported, h, "needs a Rigidbody2D on its own object; it holds nothing");
  Rigidbody2D* other = h.connectedBody_.get();
  // Without this test, a hinge whose connected body was destroyed would be pinned to the ground
  // instead.
  if (h.connectedBody_.raw() && !other) return;  // the connected body is gone
  if (other == own) return problem(r->reported, h, "is connected to its own body; it holds nothing");
  BodyRec* a = bodyFor(*own);
  BodyRec* b = other ? bodyFor(*other) : nullptr;
  const Transform& ta = own->object().transform();
  // Worked out once and reused, so a hinge made again pulls the bodies back to their first
  // arrangement instead of accepting the present one.
  if (!r->resolved) {
    const Vec3 wa = ta.transformPoint({h.anchor_.x, h.anchor_.y, 0});
    r->ownLocal = toPoseLocal(ta, wa);
    if (b) {
      const Transform& tb = other->object().transform();
      r->connectedLocal =
          h.autoConfigure_
              ? toPoseLocal(tb, wa)
              : toPoseLocal(tb, tb.transformPoint({h.connectedAnchor_.x, h.connectedAnchor_.y, 0}));
      // Own angle minus connected angle, so the joint angle is 0 in this pose and the limits count
      // from it. With own at 90 and connected at 30 degrees it is 60 degrees, about 1.047 radians.
      r->referenceAngle = (ta.angleZ() - tb.angleZ()) * kDeg2Rad;
    } else {
      r->connectedLocal = h.autoConfigure_ ? wa.xy() : h.connectedAnchor_;
      r->referenceAngle = ta.angleZ() * kDeg2Rad;
    }
    r->resolved = true;
  }
  b2RevoluteJointDef d;
  // With the ground as body A, the connected anchor is used as a world point, which needs the
  // ground at the origin and unturned.
  d.bodyA = b ? b->body : ground;
  d.bodyB = a->body;
  d.localAnchorA = b2v(r->connectedLocal);
  d.localAnchorB = b2v(r->ownLocal);
  d.referenceAngle = r->referenceAngle;
  d.enableLimit = h.useLimits_;
  // Box2D needs lower <= upper, so swapped limits are put in order: 45 and -10 become -10 to 45.
  d.lowerAngle = std::min(h.lowerAngle_, h.upperAngle_) * kDeg2Rad;
  d.upperAngle = std::max(h.lowerAngle_, h.upperAngle_) * kDeg2Rad;
  d.enableMotor = h.useMotor_;
  d.motorSpeed = h.motorSpeed_ * kDeg2Rad;
  d.maxMotorTorque = h.maxMotorTorque_;
  d.collideConnected = h.enableCollision_;
  d.userData.pointer = reinterpret_cast<uintptr_t>(r);
  r->joint = static_cast<b2RevoluteJoint*>(b2.CreateJoint(&d));
}

// Counts live hinges, leaving out enabled joints that are pending, broken or refused.
size_t Impl::jointCount() const {
  size_t n = 0;
  for (const JointRec* j : joints) n += j->joint != nullptr;
  return n;
}

// Compares the load of the step just taken with the limits. The step turns impulses into forces:
// an impulse of 2 over 0.02 s is a force of 100. A load equal to the limit still holds.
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
      // The hinge goes at once, but the record stays in joints, so the loop is not disturbed. The
      // component is told later by deliverBreaks, through a handle in case it is gone by then.
      destroyJoint(r);
      r->broken = true;
      broken.emplace_back(&h);
    }
  }
}

}  // namespace td::physics_detail

// ---- wheels ----

namespace td::physics_detail {

WheelRec* Impl::wheelFor(WheelJoint2D& w) {
  if (w.rec_.value) return w.rec_.value;
  auto* r = new WheelRec;
  r->impl = this;
  r->comp = &w;
  w.rec_.value = r;
  return r;
}

void Impl::wheelEnabled(WheelRec* r) {
  r->enabled = true;
  if (!r->pending && !r->joint) {
    r->pending = true;
    pendingWheels.push_back(r);
  }
}

// Leaves pending alone, so a wheel waiting in the queue is not added a second time when enabled
// again.
void Impl::wheelDisabled(WheelRec* r) {
  r->enabled = false;
  if (r->joint) b2.DestroyJoint(r->joint);
  r->joint = nullptr;
}

void Impl::releaseWheel(WheelJoint2D& w) {
  WheelRec* r = w.rec_.value;
  if (!r) return;
  w.rec_.value = nullptr;
  wheelDisabled(r);
  if (r->pending) eraseValue(pendingWheels, r);
  delete r;
}

// Makes the wheel with the connected body as body A and the wheel's own body as body B. Unlike a
// hinge it keeps no anchors, so each remake starts from the poses of that moment.
void Impl::createWheel(WheelRec* r) {
  WheelJoint2D& w = *r->comp;
  Rigidbody2D* own = w.object().getComponent<Rigidbody2D>();
  if (!own) return problem(r->reported, w, "needs a Rigidbody2D on its own object; it holds nothing");
  Rigidbody2D* other = w.connectedBody_.get();
  if (!other) return problem(r->reported, w, "needs a connected body; it holds nothing");
  if (other == own) return problem(r->reported, w, "is connected to its own body; it holds nothing");
  const Vec2 axis = w.axis_.normalized();
  if (axis == Vec2{}) return problem(r->reported, w, "has an axis of zero length; it holds nothing");
  BodyRec* a = bodyFor(*other);
  BodyRec* b = bodyFor(*own);
  const Transform& tw = own->object().transform();
  const Transform& tc = other->object().transform();
  const Vec3 at = tw.transformPoint({w.anchor_.x, w.anchor_.y, 0});
  b2WheelJointDef d;
  d.bodyA = a->body;
  d.bodyB = b->body;
  // Both anchors come from the same world point, so the suspension is at zero travel in the
  // present pose.
  d.localAnchorA = b2v(toPoseLocal(tc, at));
  d.localAnchorB = b2v(toPoseLocal(tw, at));
  // The axis is taken in the connected body's frame and turns with that body.
  d.localAxisA = b2v(axis);
  d.collideConnected = w.enableCollision_;
  // Uses the masses of both bodies at this moment, so they must be set before. Masses 4 and 1
  // combine to 0.8, and a frequency of 2 Hz then gives a stiffness of about 126.
  b2LinearStiffness(d.stiffness, d.damping, w.frequency_, w.dampingRatio_, d.bodyA, d.bodyB);
  d.userData.pointer = reinterpret_cast<uintptr_t>(r);
  r->joint = static_cast<b2WheelJoint*>(b2.CreateJoint(&d));
}

}  // namespace td::physics_detail
