/*
 * Writes numbers as text, settling NaN, the infinities and zero before the general conversion.
 */
#include "platform/ui/number_format.h"

#include <charconv>
#include <cmath>

namespace td {

std::string formatInt(long long v) {
  return std::to_string(v);
}

std::string formatShortest(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return "0";  // also for -0
  // Even the longest fixed form, a tiny negative float, takes about 50 characters.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

}  // namespace td
