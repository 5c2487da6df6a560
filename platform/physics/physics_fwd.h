// Names the physics components share without showing their insides (internal/physics_impl.h has them).
#pragma once

namespace td {

class PhysicsWorld;
class Rigidbody2D;
class Collider2D;
class HingeJoint2D;
class WheelJoint2D;

namespace physics_detail {
class Impl;
struct BodyRec;
struct ColliderRec;
struct JointRec;
struct WheelRec;
// Field types that check their value while content is read.
struct NonNegative;
struct PositiveSize;
struct PositiveLength;
struct PolygonPoints;
struct ChainPoints;
}  // namespace physics_detail

}  // namespace td
