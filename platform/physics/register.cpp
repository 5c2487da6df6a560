/*
 * Adds the rigid body, the concrete colliders and the two joints to the type registry; a further
 * physics component needs its own add call here, and the base Collider2D is not registered.
 */
#include "platform/physics/register.h"

#include "platform/physics/box_collider_2d.h"
#include "platform/physics/capsule_collider_2d.h"
#include "platform/physics/circle_collider_2d.h"
#include "platform/physics/edge_collider_2d.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/physics/wheel_joint_2d.h"

namespace td {

void registerPhysicsTypes(TypeRegistry& types) {
  types.add<Rigidbody2D>();
  types.add<BoxCollider2D>();
  types.add<CircleCollider2D>();
  types.add<CapsuleCollider2D>();
  types.add<PolygonCollider2D>();
  types.add<EdgeCollider2D>();
  types.add<HingeJoint2D>();
  types.add<WheelJoint2D>();
}

}  // namespace td
