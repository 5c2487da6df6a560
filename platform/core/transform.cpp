/*
 * Keeps a world pose and a change stamp for each object, worked out from the parent chain only
 * when asked. Setters change local values, take a new global stamp and push staleness down the
 * subtree; worldPose() and changeStamp() then recurse up through stale parents and store what they
 * find. setPosition and setRotation convert world values through the parent into local ones.
 */
#include "platform/core/transform.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace td {

namespace {
uint64_t g_nextStamp = 0;  // only ever compared for order, so sharing it between worlds is harmless
}  // namespace

void Transform::touch() {
  stamp_ = ++g_nextStamp;
  markStale();
  noteMarked();
}

void Transform::markStale() {
  // Stops only when both are stale, since pose and stamp are read separately: after worldPose()
  // alone the pose is fresh here while the stamp is not, and children may have fresh poses too.
  if (poseStale_ && chainStale_) return;
  poseStale_ = chainStale_ = true;
  for (auto& c : owner_->children_) c->transform_.markStale();
}

void Transform::list() {
  marks_ |= kListed;
  owner_->world().markedTouched_.push_back(this);
}

void Transform::setLocalPosition(Vec3 p) {
  localPos_ = p;
  touch();
}
void Transform::setLocalRotation(Quat q) {
  localRot_ = q;
  touch();
}
void Transform::setLocalPose(Vec3 p, Quat q, bool quietly) {
  localPos_ = p;
  localRot_ = q;
  stamp_ = ++g_nextStamp;
  markStale();
  if (!quietly) noteMarked();
}
void Transform::setLocalScale(Vec3 s) {
  localScale_ = s;
  touch();
}

const Transform::WorldPose& Transform::workOutPose() const {
  const Object* p = owner_->parent();
  if (!p) {
    pose_ = {localPos_, localRot_, localScale_};
  } else {
    const WorldPose& up = p->transform().worldPose();
    pose_.position = up.transformPoint(localPos_);
    pose_.rotation = up.rotation * localRot_;
    pose_.scale = Vec3::scale(up.scale, localScale_);
  }
  poseStale_ = false;
  return pose_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  return worldPose().transformPoint(local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  return worldPose().inverseTransformPoint(world);
}

void Transform::setPosition(Vec3 p) {
  const Object* parent = owner_->parent();
  setLocalPosition(parent ? parent->transform().inverseTransformPoint(p) : p);
}

void Transform::setRotation(Quat q) {
  const Object* parent = owner_->parent();
  setLocalRotation(parent ? parent->transform().rotation().inverse() * q : q);
}

uint64_t Transform::workOutChainStamp() const {
  const Object* p = owner_->parent();
  chainStamp_ = p ? std::max(stamp_, p->transform().changeStamp()) : stamp_;
  chainStale_ = false;
  return chainStamp_;
}

}  // namespace td
