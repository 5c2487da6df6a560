// Parallax: a background layer that follows the main camera's movement by its own share in x and y.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

class Parallax : public td::Behaviour {
  TD_COMPONENT(Parallax)
 public:
  /// How strongly the layer follows the camera in x and in y; (0, 0) keeps it fixed in the world.
  td::Vec2 _parallaxEffectMultiplier;
  td::Handle<td::Object> cameraTransform;
  /// The camera's position at the end of the previous frame.
  td::Vec3 lastCameraPosition;

  void onStarted() override;
  void onAfterFrame() override;
};
