// The pose of a scene object: local position, rotation and scale relative to its parent.
#pragma once

#include <cstdint>

#include "platform/core/math.h"

namespace td {

class Object;

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(&owner) {}

  Vec3 localPosition() const { return localPos_; }
  Quat localRotation() const { return localRot_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalScale(Vec3 s);

  /// World pose, composed through the parents.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat q);

  /// Rotation about z in degrees (world), as a 2D body sees it.
  float angleZ() const { return rotation().angleZ(); }
  void setAngleZ(float deg) { setRotation(Quat::aroundZ(deg)); }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  void translate(Vec3 d) { setPosition(position() + d); }

  /// Bumped whenever this pose or a parent's changes; physics uses it to notice moves made by code.
  uint64_t changeStamp() const;
  uint64_t ownStamp() const { return stamp_; }

  Object& object() const { return *owner_; }

 private:
  friend class Object;
  friend class World;
  void touch();
  Object* owner_;
  Vec3 localPos_{};
  Quat localRot_{};
  Vec3 localScale_{1, 1, 1};
  uint64_t stamp_ = 0;
};

}  // namespace td
