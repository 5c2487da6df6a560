// LineRend_betweenCursorAndPlayer: the line from the character's torso to the cursor while the pointer is
// held; it and the cursor's sprite turn red when the time-out bar runs low.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace td {
class LineRenderer;
class Slider;
}  // namespace td
class Effector_Object;

class LineRend_betweenCursorAndPlayer : public td::Behaviour {
  TD_COMPONENT(LineRend_betweenCursorAndPlayer)
 public:
  td::Vec2 EffectorPos;
  td::Vec2 PlayerPos;
  td::Handle<td::LineRenderer> LineRend;
  td::Handle<Effector_Object> EffectorScript;
  td::Handle<td::Slider> _slider;
  /// The line's colours as the scene set them, restored whenever the bar is not low.
  td::Color StartVal;
  td::Color EndVal;

  void onStarted() override;
  void onFrame() override;
};
