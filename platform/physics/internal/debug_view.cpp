// The debug view: outlines of the simulated colliders and the load of each joint, in world space.
#include <algorithm>
#include <cmath>

#include "platform/physics/internal/physics_impl.h"

namespace td::physics_detail {

// Runs prepare() first, so colliders waiting to join are drawn as the next step would see them.
// All outlines share out.points; a shape refers to its own stretch by first and count. The
// reversed copies in backFaces are left out, as they would trace the same lines again.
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
      // The sensor test comes first: a trigger on a dynamic body is shown as Trigger, not Dynamic.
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
            // Steps of 18 degrees, so i = 5 gives a quarter turn. The last point is at 342 degrees
            // and the closed outline supplies the final side.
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
  // Box2D keeps impulses, and multiplying by 1 / step turns them into forces: a step of 0.02 gives
  // 50. lastStep must not be zero.
  const float invDt = static_cast<float>(1.0 / lastStep);
  for (const JointRec* r : joints) {
    // Enabled joints can be without a hinge, for instance while pending or after breaking.
    if (!r->joint) continue;
    const HingeJoint2D& h = *r->comp;
    PhysicsDebugView::Joint j;
    j.anchor = tdv(r->joint->GetAnchorB());
    j.connectedAnchor = tdv(r->joint->GetAnchorA());
    // GetPosition is the body's origin, not its centre of mass. Body B is the joint's own body and
    // body A the connected one, or the ground.
    j.bodyCenter = tdv(r->joint->GetBodyB()->GetPosition());
    j.connectedCenter = tdv(r->joint->GetBodyA()->GetPosition());
    const bool byForce = h.breakForce < HingeJoint2D::kUnbreakable;
    const bool byTorque = h.breakTorque < HingeJoint2D::kUnbreakable;
    j.breakable = byForce || byTorque;
    // Load is the share of the limit in use, and the larger share wins: force 40 of 100 and torque
    // 7 of 10 give 0.7. A limit of 0 counts as fully loaded, which avoids dividing by zero.
    if (byForce) j.load = h.breakForce > 0 ? r->joint->GetReactionForce(invDt).Length() / h.breakForce : 1;
    if (byTorque)
      j.load = std::max(
          j.load, h.breakTorque > 0 ? std::fabs(r->joint->GetReactionTorque(invDt)) / h.breakTorque : 1);
    out.joints.push_back(j);
  }
}

}  // namespace td::physics_detail
