#include "platform/core/transform.h"

#include "platform/core/object.h"

namespace td {

namespace {
uint64_t g_nextStamp = 0;  // only ever compared for order, so sharing it between worlds is harmless
}

void Transform::touch() {
  stamp_ = ++g_nextStamp;
}

void Transform::setLocalPosition(Vec3 p) {
  localPos_ = p;
  touch();
}
void Transform::setLocalRotation(Quat q) {
  localRot_ = q;
  touch();
}
void Transform::setLocalScale(Vec3 s) {
  localScale_ = s;
  touch();
}

Vec3 Transform::position() const {
  const Object* p = owner_->parent();
  if (!p) return localPos_;
  return p->transform().transformPoint(localPos_);
}

Quat Transform::rotation() const {
  const Object* p = owner_->parent();
  return p ? p->transform().rotation() * localRot_ : localRot_;
}

Vec3 Transform::lossyScale() const {
  const Object* p = owner_->parent();
  return p ? Vec3::scale(p->transform().lossyScale(), localScale_) : localScale_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  return position() + rotation().rotate(Vec3::scale(lossyScale(), local));
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  const Vec3 d = rotation().inverse().rotate(world - position());
  const Vec3 s = lossyScale();
  return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void Transform::setPosition(Vec3 p) {
  const Object* parent = owner_->parent();
  setLocalPosition(parent ? parent->transform().inverseTransformPoint(p) : p);
}

void Transform::setRotation(Quat q) {
  const Object* parent = owner_->parent();
  setLocalRotation(parent ? parent->transform().rotation().inverse() * q : q);
}

uint64_t Transform::changeStamp() const {
  uint64_t s = stamp_;
  for (const Object* p = owner_->parent(); p; p = p->parent()) s = std::max(s, p->transform().stamp_);
  return s;
}

}  // namespace td
