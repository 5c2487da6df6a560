// GroundEndScript: a kill zone at the bottom or edge of a level. The character, or its bubble, entering
// the trigger area kills it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class GroundEndScript : public td::Behaviour {
  TD_COMPONENT(GroundEndScript)
 public:
  void onTriggerEnter(td::Collider2D& other) override;
};
