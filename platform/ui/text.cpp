#include "platform/ui/text.h"

namespace td {

void Text::reflect(Reflect<Text>& r) {
  r.field("text", &Text::text_)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color_)
      .enumField("align", &Text::align,
                 {{"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}})
      .enumField(
          "verticalAlign", &Text::verticalAlign,
          {{"top", VerticalAlign::Top}, {"middle", VerticalAlign::Middle}, {"bottom", VerticalAlign::Bottom}})
      .field("richText", &Text::richText)
      .field("sprites", &Text::sprites)
      .field("raycastTarget", &Text::raycastTarget);
}
TD_DEFINE_COMPONENT(Text)

const std::vector<RichRun>& Text::runs() const {
  const int n = static_cast<int>(sprites.size());
  if (parsed_.valid && parsed_.rich == richText && parsed_.sprites == n && parsed_.source == text_)
    return parsed_.runs;
  parsed_.source = text_;
  parsed_.rich = richText;
  parsed_.sprites = n;
  parsed_.valid = true;
  if (richText) {
    parsed_.runs = parseRichText(text_, n);
  } else {
    // Still one run per line, so line breaks work without markup.
    parsed_.runs.clear();
    RichRun cur;
    for (char ch : text_) {
      if (ch == '\n') {
        if (!cur.text.empty()) parsed_.runs.push_back(cur);
        cur.text.clear();
        RichRun br;
        br.kind = RichRun::Kind::LineBreak;
        parsed_.runs.push_back(br);
      } else {
        cur.text += ch;
      }
    }
    if (!cur.text.empty()) parsed_.runs.push_back(cur);
  }
  return parsed_.runs;
}

}  // namespace td
