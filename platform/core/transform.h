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
  /// Position and rotation at once, as one change. Quietly: made by a watcher that has taken note
  /// of it already, so it does not put the transform on World::markedTouched().
  void setLocalPose(Vec3 p, Quat q, bool quietly = false);

  /// World pose, composed through the parents (and kept until this pose, a parent's or the parent
  /// changes: those mark everything below stale). worldPose() hands all three at once, for code that
  /// reads them together every frame.
  struct WorldPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    Vec3 transformPoint(Vec3 local) const { return position + rotation.rotate(Vec3::scale(scale, local)); }
    Vec3 inverseTransformPoint(Vec3 world) const {
      const Vec3 d = rotation.inverse().rotate(world - position);
      const Vec3 s = scale;
      return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
    }
  };
  const WorldPose& worldPose() const { return poseStale_ ? workOutPose() : pose_; }
  /// Whether worldPose() would hand back what it keeps, without working anything out.
  bool worldPoseKept() const { return !poseStale_; }
  Vec3 position() const { return worldPose().position; }
  Quat rotation() const { return worldPose().rotation; }
  Vec3 lossyScale() const { return worldPose().scale; }
  void setPosition(Vec3 p);
  void setRotation(Quat q);

  /// Rotation about z in degrees (world), as a 2D body sees it.
  float angleZ() const { return rotation().angleZ(); }
  void setAngleZ(float deg) { setRotation(Quat::aroundZ(deg)); }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  void translate(Vec3 d) { setPosition(position() + d); }

  /// Bumped whenever this pose or a parent's changes; physics uses it to notice moves made by code.
  /// Kept like the world pose.
  uint64_t changeStamp() const { return chainStale_ ? workOutChainStamp() : chainStamp_; }
  uint64_t ownStamp() const { return stamp_; }

  /// Marks a module keeps on the transforms it watches (physics: those its bodies hang from). The
  /// first touch of a marked transform, or layer change of its object, since the watcher last looked
  /// puts it on World::markedTouched(), so that the watcher looks at those alone.
  uint8_t marks() const { return static_cast<uint8_t>(marks_ & ~kListed); }
  void setMarks(uint8_t m) { marks_ = static_cast<uint8_t>((marks_ & kListed) | (m & ~kListed)); }
  bool listed() const { return (marks_ & kListed) != 0; }
  /// A number the watcher keeps here, to find its own record of the transform at once.
  uint32_t watchSlot() const { return watchSlot_; }
  void setWatchSlot(uint32_t s) { watchSlot_ = s; }
  static constexpr uint8_t kListed = 0x80;  // on World::markedTouched(): not a watcher's mark

  Object& object() const { return *owner_; }

  /// The local pose with its change stamp. restore() puts one back as it was, stamp included, so that
  /// a pose shown for a moment (drawing between physics steps) leaves no trace of a move.
  struct Local {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    uint64_t stamp;
  };
  Local local() const { return {localPos_, localRot_, localScale_, stamp_}; }
  void restore(const Local& l) {
    localPos_ = l.position;
    localRot_ = l.rotation;
    localScale_ = l.scale;
    stamp_ = l.stamp;
    markStale();
  }

 private:
  friend class Object;
  friend class World;
  friend class SceneLoader;
  void touch();
  /// This pose or the parent changed: what is kept here and below is worked out again when asked.
  /// A stale transform's subtree is stale already, so the walk stops there.
  void markStale();
  const WorldPose& workOutPose() const;
  uint64_t workOutChainStamp() const;
  void noteMarked() {
    if (marks_ && !(marks_ & kListed)) list();
  }
  void list();

  Object* owner_;
  Vec3 localPos_{};
  Quat localRot_{};
  Vec3 localScale_{1, 1, 1};
  uint64_t stamp_ = 0;
  uint8_t marks_ = 0;
  uint32_t watchSlot_ = UINT32_MAX;
  // The world pose and the newest stamp up the chain as last worked out. Either is only ever fresh
  // where the parent's is, so that a change pushes staleness down instead of every read looking up.
  mutable bool poseStale_ = true;
  mutable bool chainStale_ = true;
  mutable WorldPose pose_;
  mutable uint64_t chainStamp_ = 0;
};

}  // namespace td
