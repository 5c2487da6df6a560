// Plain data for a debug overlay: world-space outlines of every collider and the load of every joint.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace td {

struct PhysicsDebugView {
  enum class ShapeKind : uint8_t { Dynamic, Kinematic, Static, Trigger };
  struct Shape {
    uint32_t first = 0;  // into `points`
    uint32_t count = 0;
    bool closed = true;  // false for an open edge chain
    bool awake = true;   // false when the body sleeps
    ShapeKind kind = ShapeKind::Static;
  };
  struct Joint {
    Vec2 anchor;           // on this body, world space
    Vec2 connectedAnchor;  // on the connected body (or the world point), world space
    Vec2 bodyCenter;
    Vec2 connectedCenter;
    bool breakable = false;
    float load =
        0;  // last step's reaction force / break force (or torque, whichever is closer); 0 if unbreakable
  };
  std::vector<Vec2> points;
  std::vector<Shape> shapes;
  std::vector<Joint> joints;

  void clear() {
    points.clear();
    shapes.clear();
    joints.clear();
  }
};

}  // namespace td
