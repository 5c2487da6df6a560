// Numbers as the interface shows them: whole numbers in plain decimal, slider values in the shortest
// form that reads back as the same float (5 -> "5", 5.5 -> "5.5", 0.1f -> "0.1").
#pragma once

#include <string>

namespace td {

std::string formatInt(long long v);
/// Fixed notation, never an exponent; "NaN", "Infinity" and "-Infinity" for the special values.
std::string formatShortest(float v);

}  // namespace td
