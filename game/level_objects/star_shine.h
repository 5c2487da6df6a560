// Star_Shine: a decoration that shines at random moments, up to 3 seconds apart, for ever.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"

namespace td {
class Animator;
}

class Star_Shine : public td::Behaviour {
  TD_COMPONENT(Star_Shine)
 public:
  static constexpr float kMaxWait = 3;
  static constexpr const char* kTrigger = "StartShinning";

  td::Handle<td::Animator> _anim;

  void onStarted() override;

 private:
  td::Routine StartShinning();
};
