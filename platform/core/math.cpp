#include "platform/core/math.h"

namespace td {

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
  const float hx = xDeg * kDeg2Rad * 0.5f, hy = yDeg * kDeg2Rad * 0.5f, hz = zDeg * kDeg2Rad * 0.5f;
  const Quat qx{std::sin(hx), 0, 0, std::cos(hx)};
  const Quat qy{0, std::sin(hy), 0, std::cos(hy)};
  const Quat qz{0, 0, std::sin(hz), std::cos(hz)};
  return qy * qx * qz;
}

Quat Quat::aroundZ(float zDeg) {
  // The x and y turns of euler() are exactly the identity; the product with it is kept, as it turns a
  // sine of -0 into +0.
  const float hz = zDeg * kDeg2Rad * 0.5f;
  return Quat{0, 0, 0, 1} * Quat{0, 0, std::sin(hz), std::cos(hz)};
}

static float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f - 1e-4f) r = 0;
  return r;
}

Vec3 Quat::eulerAngles() const {
  // Inverse of y * x * z order.
  const float sinx = 2.0f * (w * x - y * z);
  float ex, ey, ez;
  if (std::fabs(sinx) >= 0.99999f) {
    ex = std::copysign(90.0f, sinx);
    ey = std::atan2(2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRad2Deg * -1.0f;
    ez = 0;
  } else {
    ex = std::asin(sinx) * kRad2Deg;
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRad2Deg;
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRad2Deg;
  }
  return {wrap360(ex), wrap360(ey), wrap360(ez)};
}

float Quat::angleZ() const {
  // Where the y axis points after the rotation; a half turn about y leaves it alone.
  const Vec3 ay = rotate({0, 1, 0});
  const float a = std::atan2(-ay.x, ay.y) * kRad2Deg;
  return a <= -180.0f ? a + 360.0f : a;
}

}  // namespace td
