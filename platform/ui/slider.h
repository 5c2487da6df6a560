// Slider: a bar whose value stays within its minimum and maximum (and on whole numbers when asked).
// Its fill object shows the value: a filled Image there gets the normalised value as its fill amount;
// otherwise the fill's RectLayout reaches from its start to the value along the slider's direction.
//
// Content: {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0, "wholeNumbers": false,
//           "fill": "Fill Area/Fill", "direction": "leftToRight" | "rightToLeft" | "bottomToTop" |
//           "topToBottom"}
// A minimum above the maximum in content is an error; from code, a maximum set below the minimum
// moves the minimum down with it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflection.h"

namespace td {

class Image;

class Slider final : public Component {
  TD_COMPONENT(Slider)
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float value() const;
  void setValue(float v);
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void setMaxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void setWholeNumbers(bool w);
  /// 0 at the minimum, 1 at the maximum (0 when they are equal).
  float normalizedValue() const;

  Direction direction = Direction::LeftToRight;
  Handle<Object> fill;
  /// The Image on the fill object, or null.
  Image* fillImage() const;

  /// Shows the value on the fill (the interface does this every frame as well).
  void updateFill();

  void onCreated() override;
  void onEnabled() override { updateFill(); }

 private:
  float clampValue(float v) const;
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
};

}  // namespace td
