// Camera: an orthographic 2D view of the world. Its object's position is the view's centre (depth -10
// by the game's convention), `size` half the view's height in world units; the width follows the
// screen's shape. The main camera is the one on the object tagged "MainCamera".
//
// Three spaces: screen pixels (origin bottom left, as td::Input reports the pointer), viewport (0..1,
// origin bottom left) and world units. In all three a point's z is its depth in front of the camera
// (world z minus the camera's z).
//
// Content: {"type": "Camera", "size": 5, "background": [0.56, 0.83, 1, 1]}
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace td {

class World;

class Camera final : public Component {
  TD_COMPONENT(Camera)
 public:
  static constexpr float kDepth = -10;

  float size = 5;  // half the view's height, world units
  Color background{0.56f, 0.83f, 1.0f, 1.0f};

  /// The main camera (see RenderService::mainCamera), or null.
  static Camera* main(World& world);

  /// Screen size in pixels (the input service's).
  Vec2 screenSize() const;
  float aspect() const;
  /// World units per screen pixel.
  float unitsPerPixel() const;

  Vec3 worldToViewportPoint(Vec3 world) const;
  Vec3 viewportToWorldPoint(Vec3 viewport) const;
  Vec3 worldToScreenPoint(Vec3 world) const;
  Vec3 screenToWorldPoint(Vec3 screen) const;
  Vec3 screenToViewportPoint(Vec3 screen) const;
  Vec3 viewportToScreenPoint(Vec3 viewport) const;

 private:
  // The view's turn, worked out again only when the camera's world rotation changes (bit for bit).
  struct Turn {
    Quat rotation;
    bool known = false;
    float cosOut = 1, sinOut = 0;  // world to view
    float cosIn = 1, sinIn = 0;    // view to world
  };
  const Turn& turn() const;
  mutable Turn turn_;
};

}  // namespace td
