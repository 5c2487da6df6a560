// Text: a label drawn in its object's rectangle, in its font size (canvas units) and colour, aligned
// horizontally and vertically. With rich text on, the markup of rich_text.h colours parts of it and
// draws pictures from its sprite set inline, each as high as the font and as wide as its shape says.
// Lines break only at line breaks. Labels let pointer presses through unless `raycastTarget` is on.
//
// Content: {"type": "Text", "text": "Coins", "fontSize": 36, "color": [0.17, 0.17, 0.23, 1],
//           "align": "left" | "center" | "right", "verticalAlign": "top" | "middle" | "bottom",
//           "richText": true, "sprites": ["sprites/praise_0.svg", ...], "raycastTarget": false}
#pragma once

#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/render/animatable.h"
#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rich_text.h"

namespace td {

class Text final : public Graphic, public ColorTarget {
  TD_COMPONENT(Text)
 public:
  enum class Align { Left, Center, Right };
  enum class VerticalAlign { Top, Middle, Bottom };
  static constexpr float kLineAdvance = 1.2f;  // line height in font sizes

  Text() { raycastTarget = false; }

  const std::string& text() const { return text_; }
  void setText(std::string t) { text_ = std::move(t); }
  Color color() const override { return color_; }
  void setColor(Color c) override { color_ = c; }

  float fontSize = 36;
  Align align = Align::Center;
  VerticalAlign verticalAlign = VerticalAlign::Middle;
  bool richText = true;
  std::vector<Sprite> sprites;

  /// The label's runs: parsed markup, or the text as one run when rich text is off. Parsed again only
  /// when the text, the rich-text flag or the size of the sprite set changed.
  const std::vector<RichRun>& runs() const;

  void paint(const UiNode& node, PaintContext& ctx) override;
  bool paintKey(const PaintContext& ctx, PaintKey& key) const override;

 private:
  struct Parsed {
    std::string source;
    bool rich = true;
    int sprites = -1;
    bool valid = false;
    uint64_t generation = 0;  // a new one each time the runs are parsed
    std::vector<RichRun> runs;
  };
  // The widths of the text runs at one font size with one measure, kept while neither they nor the
  // runs change: measuring with a real font is far dearer than painting.
  struct Measured {
    uint64_t runs = 0, metrics = 0;
    float fontPx = -1;
    std::vector<float> widths;  // one per run; pictures are not measured here
  };
  std::string text_;
  Color color_{0.17f, 0.17f, 0.23f, 1.0f};
  mutable Parsed parsed_;
  Measured measured_;
};

}  // namespace td
