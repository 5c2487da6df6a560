#include "game/player/parallax.h"

#include "platform/core/world.h"
#include "platform/render/camera.h"

void Parallax::reflect(td::Reflect<Parallax>& r) {
  r.field("_parallaxEffectMultiplier", &Parallax::_parallaxEffectMultiplier);
}
TD_DEFINE_COMPONENT(Parallax)

void Parallax::onStarted() {
  td::Camera* cam = td::Camera::main(world());
  if (!cam) return;
  cameraTransform = &cam->object();
  lastCameraPosition = cam->transform().position();
}

void Parallax::onAfterFrame() {
  const td::Object* cam = cameraTransform.get();
  if (!cam) return;
  const td::Vec3 now = cam->transform().position();
  const td::Vec3 delta = now - lastCameraPosition;
  // The share depends on the frame time on purpose: a multiplier of 1 moves the layer 0.4 times as far
  // as the camera at 50 frames per second.
  const float k = static_cast<float>(world().time().deltaTime) * 20;
  transform().translate(
      {delta.x * _parallaxEffectMultiplier.x * k, delta.y * _parallaxEffectMultiplier.y * k, 0});
  lastCameraPosition = now;
}
