// tntScript: a TNT charge. The character or the car touching it sets it off: debris takes its place,
// its explosion effect (its first child) plays on for a while, and every body near the blast gets one
// step's push away from it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/template.h"
#include "platform/physics/layer_mask.h"

class tntScript : public td::Behaviour {
  TD_COMPONENT(tntScript)
 public:
  /// How long the explosion effect outlives the charge, in seconds.
  static constexpr double kEffectSeconds = 3;
  static constexpr float kRopePush = 0.5f;
  static constexpr float kPlayerPush = 1500.2f;
  static constexpr float kCarPush = 9500.2f;
  static constexpr float kOtherPush = 0.04f;

  td::TemplateRef _DestroyPrefab;
  /// The blast radius in world units.
  float fieldofImpact = 0;
  /// The push given to the body being pushed now; set for each one from the table above.
  float force = 0;
  /// The layers whose colliders the blast reaches.
  td::LayerMask layerToHide;

  /// The blast: every collider on the chosen layers within the radius pushes its own body away, with
  /// the full push of its kind whatever the distance, once per collider.
  void explode();

  void onStarted() override;
  void onCollisionEnter(const td::Collision2D& collision) override;
};
