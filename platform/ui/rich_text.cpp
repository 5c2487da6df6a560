/*
 * Scans label markup once from left to right and splits it into runs. At a '<' the tag readers are
 * tried in turn and return the length they matched, or 0; when nothing matches, the character
 * falls through and is kept as text. A stack of open colours decides which characters share a run.
 */
#include "platform/ui/rich_text.h"

namespace td {

namespace {

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "<#RRGGBB>" or "<#RRGGBBAA>" at the front of s: its length, 0 when it is not one.
size_t colorTag(std::string_view s, Color& out) {
  if (s.size() < 9 || s[0] != '<' || s[1] != '#') return 0;
  size_t n = 0;
  while (2 + n < s.size() && hex(s[2 + n]) >= 0) ++n;
  // The scan takes in every hex digit it meets, so seven digits, or six without a '>' right after
  // them, are refused.
  if ((n != 6 && n != 8) || 2 + n >= s.size() || s[2 + n] != '>') return 0;
  float ch[4] = {1, 1, 1, 1};
  // Two digits make one channel: "80" is 8 * 16 + 0 = 128, about 0.5. With six digits alpha stays
  // 1.
  for (size_t i = 0; i < n / 2; ++i)
    ch[i] = static_cast<float>(hex(s[2 + 2 * i]) * 16 + hex(s[3 + 2 * i])) / 255.0f;
  out = {ch[0], ch[1], ch[2], ch[3]};
  return 3 + n;
}

// "<sprite=N>" at the front of s, N in the set: its length, 0 otherwise.
size_t spriteTag(std::string_view s, int count, int& index) {
  constexpr std::string_view kOpen = "<sprite=";
  if (s.substr(0, kOpen.size()) != kOpen) return 0;
  size_t i = kOpen.size();
  long long v = 0;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    // Leading zeros count too; six digits at most keep the number within an int.
    if (++digits > 6) return 0;
    v = v * 10 + (s[i] - '0');
    ++i;
  }
  if (digits == 0 || i >= s.size() || s[i] != '>' || v >= count) return 0;
  index = static_cast<int>(v);
  return i + 1;
}

}  // namespace

std::vector<RichRun> parseRichText(std::string_view s, int spriteCount) {
  constexpr std::string_view kClose = "</color>";
  std::vector<RichRun> runs;
  std::vector<Color> stack;
  // Gives the run to append to, starting a new one after a picture or a line break, or when the
  // colour differs. A nested tag that repeats the current colour does not split the text.
  auto textRun = [&]() -> RichRun& {
    const bool colored = !stack.empty();
    if (runs.empty() || runs.back().kind != RichRun::Kind::Text || runs.back().colored != colored ||
        (colored && !(runs.back().color == stack.back()))) {
      RichRun r;
      r.colored = colored;
      if (colored) r.color = stack.back();
      runs.push_back(std::move(r));
    }
    return runs.back();
  };
  size_t i = 0;
  while (i < s.size()) {
    const std::string_view rest = s.substr(i);
    if (s[i] == '<') {
      Color c;
      int index = -1;
      if (size_t n = colorTag(rest, c)) {
        // A colour never closed lasts to the end of the text.
        stack.push_back(c);
        i += n;
        continue;
      }
      if (rest.substr(0, kClose.size()) == kClose && !stack.empty()) {
        stack.pop_back();
        i += kClose.size();
        continue;
      }
      if (size_t n = spriteTag(rest, spriteCount, index)) {
        RichRun r;
        r.kind = RichRun::Kind::Sprite;
        r.sprite = index;
        runs.push_back(std::move(r));
        i += n;
        continue;
      }
    }
    if (s[i] == '\n') {
      RichRun r;
      r.kind = RichRun::Kind::LineBreak;
      runs.push_back(std::move(r));
      ++i;
      continue;
    }
    textRun().text += s[i];
    ++i;
  }
  return runs;
}

std::string plainText(const std::vector<RichRun>& runs) {
  std::string out;
  for (const RichRun& r : runs) {
    if (r.kind == RichRun::Kind::Text)
      out += r.text;
    else if (r.kind == RichRun::Kind::LineBreak)
      out += '\n';
  }
  return out;
}

}  // namespace td
