/*
 * Follows the torso in the physics step and shakes the view in the frame step once the neck has
 * broken. FindPlayerAndAssign supplies the handles for both. The two steps share the object's
 * position: each shake offset is added to it, and the next physics step starts from there, pulls
 * it back towards the torso and restores height and depth.
 */
#include "game/player/camera_script.h"

#include <algorithm>

#include "game/player/joint_break.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/smooth_damp.h"

void Camera_Script::reflect(td::Reflect<Camera_Script>& r) {
  r.field("dampTime", &Camera_Script::dampTime)
      .field("_yBoundsMax", &Camera_Script::_yBoundsMax)
      .field("_yBoundsMin", &Camera_Script::_yBoundsMin)
      .field("decreaseFactor", &Camera_Script::decreaseFactor)
      .field("shakeDuration", &Camera_Script::shakeDuration)
      .op("FindPlayerAndAssign", &Camera_Script::FindPlayerAndAssign);
}
TD_DEFINE_COMPONENT(Camera_Script)

void Camera_Script::FindPlayerAndAssign(td::Object* PlayerHolder) {
  if (!PlayerHolder) return;
  // Looks at direct children only. A name that is not found leaves its earlier handle in place.
  for (const auto& child : PlayerHolder->children()) {
    if (child->name() == "Torso") target = child.get();
    if (child->name() == "Neck") _jointBreak = child->getComponent<JointBreak>();
  }
}

void Camera_Script::onPhysicsStep() {
  td::Vec3 position = transform().position();
  if (td::Object* torso = target.get()) {
    const td::Vec3 torsoPos = torso->transform().position();
    // The world point at the centre of the view, at the torso's depth; without a camera component the
    // view is centred on this object.
    td::Vec3 centre = position;
    if (auto* cam = getComponent<td::Camera>()) {
      const td::Vec3 p = cam->worldToViewportPoint(torsoPos);
      centre = cam->viewportToWorldPoint({0.5f, 0.5f, p.z});
    }
    // Shifts the camera by the torso's distance from the view centre: with the camera and centre
    // at x 0 and the torso at x 3, the destination is x 3.
    const td::Vec3 destination = position + (torsoPos - centre);
    position = td::smoothDamp(position, destination, velocity, dampTime, td::kNoSpeedLimit,
                              static_cast<float>(world().time().stepLength));
  }
  // Written as max-then-min so that bounds given the wrong way round still give a defined height.
  const float y = std::min(std::max(position.y, _yBoundsMin), _yBoundsMax);
  // Runs without a target too, so the bounds and depth hold before any character is assigned. With
  // swapped bounds, minimum 5 and maximum 2, the height is 2.
  transform().setPosition({position.x, y, kDepth});
}

void Camera_Script::onFrame() {
  const JointBreak* neck = _jointBreak.get();
  if (!neck || !neck->isBroken || shakeDuration <= 0) return;
  transform().setPosition(transform().position() + world().random().insideUnitSphere() * kShakeAmount);
  // With a factor of 2, 0.4 seconds of shake last about 0.2; a factor of 0 would never end it.
  shakeDuration -= static_cast<float>(world().time().deltaTime) * decreaseFactor;
}
