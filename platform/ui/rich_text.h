// Rich-text markup of labels: "<#RRGGBB>" or "<#RRGGBBAA>" ... "</color>" colours the text between
// (tags nest: a closing tag returns to the colour before), "<sprite=N>" draws picture N of the label's
// sprite set inline, and a line break starts a new line. Anything else that looks like a tag, a tag
// with bad digits, a closing tag with no colour open or a picture number the set does not hold is kept
// as literal text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace td {

struct RichRun {
  enum class Kind { Text, Sprite, LineBreak };
  Kind kind = Kind::Text;
  std::string text;      // Text
  bool colored = false;  // Text: `color` replaces the label's colour (its alpha times the label's)
  Color color;
  int sprite = -1;  // Sprite: index into the label's sprite set

  bool operator==(const RichRun&) const = default;
};

/// Splits `s` into runs; `spriteCount` is the size of the label's sprite set.
std::vector<RichRun> parseRichText(std::string_view s, int spriteCount);
/// The text without markup, pictures left out (for tests, logs and the trace).
std::string plainText(const std::vector<RichRun>& runs);

}  // namespace td
