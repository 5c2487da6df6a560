#include "platform/render/smooth_damp.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {

// The spring's decay over one step, a cheap and accurate stand-in for exp(-omega * dt).
float decay(float omega, float dt) {
  const float x = omega * dt;
  return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

float lengthOf(float v) {
  return std::abs(v);
}
float lengthOf(Vec2 v) {
  return v.length();
}
float lengthOf(Vec3 v) {
  return v.length();
}
float dotOf(float a, float b) {
  return a * b;
}
float dotOf(Vec2 a, Vec2 b) {
  return Vec2::dot(a, b);
}
float dotOf(Vec3 a, Vec3 b) {
  return Vec3::dot(a, b);
}

template <class V>
V damp(V current, V target, V& velocity, float smoothTime, float maxSpeed, float dt) {
  // The formula's overshoot guard divides by the elapsed time, so a paused frame must not reach it.
  if (!(dt > 0)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float e = decay(omega, dt);
  V change = current - target;
  const V originalTarget = target;
  // The speed limit caps how far behind the target may be, along the line to it.
  const float maxChange = maxSpeed * smoothTime;
  const float len = lengthOf(change);
  if (len > maxChange && len > 0) change = change * (maxChange / len);
  target = current - change;
  const V temp = (velocity + change * omega) * dt;
  velocity = (velocity - temp * omega) * e;
  V output = target + (change + temp) * e;
  // Never pass the target: stop on it.
  if (dotOf(originalTarget - current, output - originalTarget) > 0) {
    output = originalTarget;
    velocity = (output - originalTarget) / dt;
  }
  return output;
}

}  // namespace

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
  return damp(current, target, velocity, smoothTime, maxSpeed, dt);
}

Vec2 smoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float maxSpeed, float dt) {
  return damp(current, target, velocity, smoothTime, maxSpeed, dt);
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float dt) {
  return damp(current, target, velocity, smoothTime, maxSpeed, dt);
}

}  // namespace td
