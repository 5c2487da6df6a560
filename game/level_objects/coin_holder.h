// coinHolder: a coin box. The character or its bubble entering its trigger area bursts it into a
// scatter of coins, which then glide to the torso like any other.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/template.h"

class coinHolder : public td::Behaviour {
  TD_COMPONENT(coinHolder)
 public:
  td::TemplateRef _coins;
  int _numberOfCoins = 10;
  /// How far from the box the released coins appear, in world units.
  float RandomNess = 5;
  td::TemplateRef _coinCollectedParticle;

  void onStarted() override;
  void onTriggerEnter(td::Collider2D& other) override;
};
