// coinParticleSystemDestroy: the collection burst removes itself a fixed time after it is shown.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class coinParticleSystemDestroy : public td::Behaviour {
  TD_COMPONENT(coinParticleSystemDestroy)
 public:
  /// Seconds of game time from being enabled to removal.
  float HowMuchTime = 1.1f;

  void onEnabled() override;
};
