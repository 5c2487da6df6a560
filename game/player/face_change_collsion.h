// FaceChangeCollsion: keeps an object of the character on the bubble layer while the bubble is up and
// on the character's layer otherwise.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class JointBreak;

class FaceChangeCollsion : public td::Behaviour {
  TD_COMPONENT(FaceChangeCollsion)
 public:
  /// The neck's limb controller.
  td::Handle<JointBreak> _jointBreak;

  void onStarted() override;
  void onFrame() override;
};
