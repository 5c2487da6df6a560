// coinScript: a coin lying in a level or released by a box. From its creation it glides toward the
// character's torso, slowly for 0.2 s and then fast, and pays when the character or its bubble
// enters its trigger area.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/template.h"

class coinScript : public td::Behaviour {
  TD_COMPONENT(coinScript)
 public:
  static constexpr const char* kTorso = "Torso";
  static constexpr float kSlowSpeed = 1;
  static constexpr float kFastSpeed = 6;
  static constexpr double kSlowSeconds = 0.2;

  /// The glide's target, the character's body named "Torso".
  td::Handle<td::Object> _Torso;
  /// Fraction of the remaining distance covered per second.
  float _speed = kSlowSpeed;
  td::TemplateRef _coinCollectedParticle;
  td::TemplateRef _coinAudioPrefab;

  void StartCoinMove();

  void onCreated() override;
  void onEnabled() override;
  void onStarted() override;
  void onFrame() override;
  void onTriggerEnter(td::Collider2D& other) override;
};
