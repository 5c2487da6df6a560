/*
 * Converts points between world units, viewport fractions and screen pixels for an orthographic
 * view. The world and viewport conversions do the geometry, from the transform's position, `size`,
 * the screen's shape and a cached turn. The screen conversions scale by the pixel size, and the
 * world-to-screen pair chains both steps.
 */
#include "platform/render/camera.h"

#include <cmath>
#include <cstring>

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
  // The view is 2 * size units high, so size 5 on 1080 pixels gives 10 / 1080, about 0.0093.
  return s.y > 0 ? 2 * size / s.y : 0.0f;
}

const Camera::Turn& Camera::turn() const {
  const Quat q = transform().rotation();
  // Comparing bytes lets a NaN rotation match itself, so it does not force the trigonometry on
  // every call.
  auto same = [](const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof(Quat)) == 0; };
  if (!turn_.known || !same(q, turn_.rotation)) {
    const float deg = q.angleZ();
    const float out = -deg * kDeg2Rad, in = deg * kDeg2Rad;
    turn_ = {q, true, std::cos(out), std::sin(out), std::cos(in), std::sin(in)};
  }
  return turn_;
}

// The view's axes follow the camera's turn about z.
Vec3 Camera::worldToViewportPoint(Vec3 w) const {
  const Vec3 c = transform().position();
  const Turn& t = turn();
  const float dx = w.x - c.x, dy = w.y - c.y;
  const float rx = dx * t.cosOut - dy * t.sinOut, ry = dx * t.sinOut + dy * t.cosOut;
  const float halfH = size, halfW = size * aspect();
  // With size 5 and no turn, a point 2.5 units above the camera lands at 0.5 + 2.5 / 10 = 0.75.
  return {halfW > 0 ? 0.5f + rx / (2 * halfW) : 0.5f, halfH > 0 ? 0.5f + ry / (2 * halfH) : 0.5f, w.z - c.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
  const Vec3 c = transform().position();
  const Turn& t = turn();
  // Undoes worldToViewportPoint in reverse order: scale back to view units first, then turn into
  // world axes.
  const float rx = (v.x - 0.5f) * 2 * size * aspect(), ry = (v.y - 0.5f) * 2 * size;
  return {c.x + rx * t.cosIn - ry * t.sinIn, c.y + rx * t.sinIn + ry * t.cosIn, c.z + v.z};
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
