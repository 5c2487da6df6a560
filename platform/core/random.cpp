/*
 * Expands one seed into four state words, steps them with next(), and derives every integer, real
 * and vector from that one stream. Each draw therefore shifts all later results.
 */
#include "platform/core/random.h"

#include <cmath>

namespace td {

static uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void Random::setSeed(uint64_t seed) {
  // splitmix advances seed by reference, so the four words differ and the state cannot be all
  // zero, where next() would stick.
  for (auto& s : s_) s = splitmix(seed);
}

static uint64_t rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

uint64_t Random::next() {
  // xoshiro256**
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

int Random::range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Widened first, since the full int range overflows int. For span 6 the limit is UINT64_MAX - 3,
  // a multiple of 6.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Rejection keeps every value equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do r = next();
  while (r >= limit);
  return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 steps reaches both 0 and 1 exactly.
  return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float min, float max) {
  return min + (max - min) * value();
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    // Braces fix the evaluation order, so x is drawn before y on every compiler.
    Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.lengthSquared() <= 1.0f) return p;
  }
}

Vec3 Random::insideUnitSphere() {
  for (;;) {
    Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.lengthSquared() <= 1.0f) return p;
  }
}

Vec3 Random::onUnitSphere() {
  for (;;) {
    Vec3 p = insideUnitSphere();
    const float l = p.length();
    // Very short vectors are redrawn, as dividing by a near-zero length loses precision.
    if (l > 1e-3f) return p / l;
  }
}

}  // namespace td
