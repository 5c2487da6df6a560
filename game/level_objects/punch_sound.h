// punchSound: lets a button or an animation event play the persistent object's punch sound.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class punchSound : public td::Behaviour {
  TD_COMPONENT(punchSound)
 public:
  void PlayPunchSound();
};
