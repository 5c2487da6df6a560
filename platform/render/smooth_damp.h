// Critically damped smoothing toward a moving target (cameras, followers), as a function of the
// current value, its carried velocity, the smoothing time and the elapsed time.
#pragma once

#include <limits>

#include "platform/core/math.h"

namespace td {

inline constexpr float kNoSpeedLimit = std::numeric_limits<float>::infinity();

/// Moves `current` toward `target` so that it arrives in about `smoothTime` seconds without overshoot;
/// `velocity` is the state carried between calls. The speed never exceeds `maxSpeed`. An elapsed time
/// of 0 (a paused game) changes nothing.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
Vec2 smoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float maxSpeed, float deltaTime);
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float deltaTime);

}  // namespace td
