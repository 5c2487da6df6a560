#include "platform/render/camera.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/render/render_service.h"

namespace td {

void Camera::reflect(Reflect<Camera>& r) {
  r.field("size", &Camera::size).field("background", &Camera::background);
}
TD_DEFINE_COMPONENT(Camera)

Camera* Camera::main(World& world) {
  return world.service<RenderService>().mainCamera();
}

Vec2 Camera::screenSize() const {
  return world().service<RenderService>().screenSize();
}

float Camera::aspect() const {
  const Vec2 s = screenSize();
  return s.y > 0 ? s.x / s.y : 1.0f;
}

float Camera::unitsPerPixel() const {
  const Vec2 s = screenSize();
  return s.y > 0 ? 2 * size / s.y : 0.0f;
}

// The view's axes follow the camera's turn about z.
Vec3 Camera::worldToViewportPoint(Vec3 w) const {
  const Vec3 c = transform().position();
  const float a = -transform().angleZ() * kDeg2Rad;
  const float dx = w.x - c.x, dy = w.y - c.y;
  const float rx = dx * std::cos(a) - dy * std::sin(a), ry = dx * std::sin(a) + dy * std::cos(a);
  const float halfH = size, halfW = size * aspect();
  return {halfW > 0 ? 0.5f + rx / (2 * halfW) : 0.5f, halfH > 0 ? 0.5f + ry / (2 * halfH) : 0.5f, w.z - c.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
  const Vec3 c = transform().position();
  const float a = transform().angleZ() * kDeg2Rad;
  const float rx = (v.x - 0.5f) * 2 * size * aspect(), ry = (v.y - 0.5f) * 2 * size;
  return {c.x + rx * std::cos(a) - ry * std::sin(a), c.y + rx * std::sin(a) + ry * std::cos(a), c.z + v.z};
}

Vec3 Camera::screenToViewportPoint(Vec3 s) const {
  const Vec2 px = screenSize();
  return {px.x > 0 ? s.x / px.x : 0, px.y > 0 ? s.y / px.y : 0, s.z};
}

Vec3 Camera::viewportToScreenPoint(Vec3 v) const {
  const Vec2 px = screenSize();
  return {v.x * px.x, v.y * px.y, v.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 w) const {
  return viewportToScreenPoint(worldToViewportPoint(w));
}
Vec3 Camera::screenToWorldPoint(Vec3 s) const {
  return viewportToWorldPoint(screenToViewportPoint(s));
}

}  // namespace td
