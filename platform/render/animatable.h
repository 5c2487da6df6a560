// What an animation clip can drive on a component besides the transform: a colour and a fill amount.
// Drawing components offer these so the animator (which knows no interface classes) can reach them.
#pragma once

#include "platform/core/math.h"

namespace td {

class ColorTarget {
 public:
  virtual ~ColorTarget() = default;
  virtual Color color() const = 0;
  virtual void setColor(Color c) = 0;
};

class FillTarget {
 public:
  virtual ~FillTarget() = default;
  virtual float fillAmount() const = 0;
  virtual void setFillAmount(float f) = 0;
};

}  // namespace td
