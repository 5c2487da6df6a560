// A wheel between this object's Rigidbody2D (the wheel) and a connected body (the chassis): the wheel
// turns freely about its anchor and slides along a suspension axis, held by a spring of the given
// frequency and damping ratio. The axis is in the connected body's local space.
//
// Content: {"type": "WheelJoint2D", "connectedBody": "Body", "anchor": [0, 0], "axis": [0, 1],
//           "frequency": 4, "dampingRatio": 0.7, "enableCollision": false}
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_fwd.h"
#include "platform/physics/runtime_slot.h"

namespace td {

class WheelJoint2D final : public Component {
  TD_COMPONENT(WheelJoint2D)
 public:
  WheelJoint2D() = default;
  ~WheelJoint2D() override;

  Rigidbody2D* connectedBody() const { return connectedBody_.get(); }
  /// How far the wheel has moved along the axis from where it was when the joint was made.
  float suspensionTranslation() const;
  /// True while the constraint is in the simulation.
  bool isSimulated() const;

  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;

 private:
  friend class physics_detail::Impl;
  void setFrequencyField(physics_detail::NonNegative f);
  void setDampingRatioField(physics_detail::NonNegative d);

  Handle<Rigidbody2D> connectedBody_;
  Vec2 anchor_{};
  Vec2 axis_{0, 1};
  float frequency_ = 4;  // Hz; 0 leaves no spring: the wheel slides freely along the axis
  float dampingRatio_ = 0.7f;
  bool enableCollision_ = false;
  RuntimeSlot<physics_detail::WheelRec*> rec_;
};

}  // namespace td
