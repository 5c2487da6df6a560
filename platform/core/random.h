// Seedable random numbers, the same sequence on every platform for the same seed.
#pragma once

#include <cstdint>

#include "platform/core/math.h"

namespace td {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { setSeed(seed); }
  void setSeed(uint64_t seed);

  /// A whole number in [min, maxExclusive); min when the range is empty.
  int range(int min, int maxExclusive);
  /// A real number in [min, max], both ends included.
  float range(float min, float max);
  /// In [0, 1], both ends included.
  float value();
  Vec2 insideUnitCircle();
  Vec3 onUnitSphere();
  Vec3 insideUnitSphere();
  uint64_t next();

 private:
  uint64_t s_[4];
};

}  // namespace td
