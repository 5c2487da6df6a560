// What a behaviour learns about a collision: the other collider, its body and object, where and how fast.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace td {

class Collider2D;
class Rigidbody2D;

struct ContactPoint2D {
  Vec2 point;   // world space
  Vec2 normal;  // unit, from this side's collider toward the other collider
};

/// One side's view of a collision that began during the last step. The pointers are valid during the call.
struct Collision2D {
  Collider2D* collider = nullptr;     // the other collider
  Rigidbody2D* rigidbody = nullptr;   // the other collider's body; null for a collider without a body
  Object* object = nullptr;           // the other body's object, or the other collider's when it has no body
  Collider2D* ownCollider = nullptr;  // this side's collider
  Rigidbody2D* ownRigidbody = nullptr;  // this side's body, if any
  int contactCount = 0;
  ContactPoint2D contacts[2];
  Vec2 relativeVelocity;  // this side's velocity minus the other's, at the first contact point, as they met

  const std::string& name() const { return object->name(); }
  const std::string& tag() const { return object->tag(); }
};

}  // namespace td
