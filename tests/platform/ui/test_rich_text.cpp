/*
 * Checks rich text from markup to draw commands. The table test parses markup into runs and
 * compares them, through describe(), with a compact string; the layout test loads a label, runs
 * frames and reads positions from the recorded commands; the last test swaps in a measure that
 * logs its calls, to see when the label measures its runs again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "platform/render/render_service.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace {

// Runs as a compact line: text as [..], coloured text as #RRGGBBAA[..], pictures as @N, breaks as /.
std::string describe(const std::vector<td::RichRun>& runs) {
  std::string out;
  for (const auto& r : runs) {
    if (!out.empty()) out += ' ';
    // Kind is tested before colour, so a picture or break inside a coloured span shows as plain @N
    // or / without its colour.
    if (r.kind == td::RichRun::Kind::Sprite) {
      out += "@" + std::to_string(r.sprite);
    } else if (r.kind == td::RichRun::Kind::LineBreak) {
      out += "/";
    } else if (r.colored) {
      char hex[16];
      // Adding 0.5 rounds to the nearest byte, so 80 in the markup (128 / 255) comes back as 80
      // even if the product lands just under 128.
      auto b = [](float f) { return static_cast<int>(f * 255.0f + 0.5f); };
      std::snprintf(hex, sizeof hex, "#%02X%02X%02X%02X", b(r.color.r), b(r.color.g), b(r.color.b),
                    b(r.color.a));
      out += std::string(hex) + "[" + r.text + "]";
    } else {
      out += "[" + r.text + "]";
    }
  }
  return out;
}

struct Case {
  const char* markup;
  const char* runs;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.markup;
}

class RichTextTable : public ::testing::TestWithParam<Case> {};

TEST_P(RichTextTable, ParsesTagsAndKeepsMalformedOnesAsText) {
  // The second argument is the number of pictures, so indices 0 to 9 are valid here.
  EXPECT_EQ(describe(td::parseRichText(GetParam().markup, 10)), GetParam().runs) << GetParam().markup;
}

// Colours nest: in the a, b, c, d, e case the first closing tag brings red back for d and the
// second returns e to no colour. A refused tag stays in the surrounding text run, and a newline
// splits a coloured run into two of the same colour.
INSTANTIATE_TEST_SUITE_P(
    Markup, RichTextTable,
    ::testing::Values(Case{"", ""}, Case{"1250", "[1250]"}, Case{"<#FFF533>Max</color>", "#FFF533FF[Max]"},
                      Case{"<#fff533>Selected</color>!", "#FFF533FF[Selected] [!]"},
                      Case{"-Nice<sprite=3>", "[-Nice] @3"}, Case{"<sprite=0><sprite=9>", "@0 @9"},
                      Case{"a<#FF0000>b<#00FF00>c</color>d</color>e",
                           "[a] #FF0000FF[b] #00FF00FF[c] #FF0000FF[d] [e]"},
                      Case{"<#FF000080>half", "#FF000080[half]"},
                      Case{"<#FFF533>never closed", "#FFF533FF[never closed]"},
                      Case{"<#FFF53>x</color>", "[<#FFF53>x</color>]"},  // five digits
                      Case{"<#GGGGGG>x", "[<#GGGGGG>x]"}, Case{"<#FFF533 >x", "[<#FFF533 >x]"},
                      Case{"</color>x", "[</color>x]"},      // nothing open to close
                      Case{"<sprite=10>", "[<sprite=10>]"},  // the set holds 0..9
                      Case{"<sprite=>", "[<sprite=>]"}, Case{"<sprite=-1>", "[<sprite=-1>]"},
                      Case{"<sprite=2", "[<sprite=2]"}, Case{"<sprite=0000002>", "[<sprite=0000002>]"},
                      Case{"<sprite=02>", "@2"}, Case{"<b>bold</b>", "[<b>bold</b>]"},
                      Case{"x<<#FF0000>y", "[x<] #FF0000FF[y]"}, Case{"one\ntwo", "[one] / [two]"},
                      Case{"<#FFFFFF>a\nb</color>", "#FFFFFFFF[a] / #FFFFFFFF[b]"}));

TEST(RichText, ASetWithoutPicturesKeepsEverySpriteTag) {
  EXPECT_EQ(describe(td::parseRichText("-Wow<sprite=0>", 0)), "[-Wow<sprite=0>]");
  // plainText drops colour tags and pictures but keeps the newline; the space before the picture
  // stays too.
  EXPECT_EQ(td::plainText(td::parseRichText("<#FFF533>Max</color> <sprite=1>\nok", 2)), "Max \nok");
}

// 60 px font, headless metrics (0.6 of the size per character), a 600 x 200 label at the screen centre.
TEST(TextLabels, RunsAreLaidOutByAlignmentWithPicturesInline) {
  auto world = uitest::makeWorld();
  rendertest::load(*world, R"({"objects":[{"name":"Ui","components":[{"type":"Canvas"}],"children":[
      {"name":"Praise","components":[{"type":"RectLayout","sizeDelta":[600,200]},
        {"type":"Text","text":"-Wow<sprite=1><#FF0000>!</color>","fontSize":60,"color":[0,0,0,0.5],
         "sprites":["sprites/praise_0.svg","sprites/coin.svg"]}]}]}]})");
  world->frame(0.02);
  const auto& c = rendertest::drawn(*world).commands;
  // The clear comes first, then one command per run: text, picture, text.
  ASSERT_EQ(c.size(), 4u);
  const float wWow = 4 * 0.6f * 60, wPic = 60 /* coin is square */, wBang = 0.6f * 60;
  // The widths are 144, 60 and 36, together 240, so the centred line starts at 960 - 120 = 840.
  const float left = 960 - (wWow + wPic + wBang) / 2;
  EXPECT_EQ(c[1].kind, td::DrawCommand::Kind::Text);
  EXPECT_EQ(c[1].text, "-Wow");
  EXPECT_NEAR(c[1].a.x, left, 1e-3);
  // 540 - 36 + 6 = 510: up by half the 72 px line, then down by half of the 12 px that the line
  // has over the font size.
  EXPECT_NEAR(c[1].a.y, 540 - 0.6f * 60 + 0.1f * 60, 1e-3);  // one 1.2-high line, centred
  EXPECT_EQ(c[1].size1, 60);
  EXPECT_EQ(c[1].color, (td::Color{0, 0, 0, 0.5f}));
  EXPECT_EQ(c[2].kind, td::DrawCommand::Kind::Sprite);
  EXPECT_EQ(c[2].image, "sprites/coin.svg");
  EXPECT_NEAR(c[2].center.x, left + wWow + wPic / 2, 1e-3);
  EXPECT_EQ(c[2].size, (td::Vec2{60, 60}));
  EXPECT_EQ(c[3].text, "!");
  EXPECT_EQ(c[3].color, (td::Color{1, 0, 0, 0.5f}));  // the tag's colour, the label's opacity

  auto* t = world->find("Ui/Praise")->getComponent<td::Text>();
  t->align = td::Text::Align::Right;
  t->verticalAlign = td::Text::VerticalAlign::Top;
  t->setText("ab\nc");
  world->frame(0.02);
  const auto& d = rendertest::drawn(*world).commands;
  ASSERT_EQ(d.size(), 3u);
  // Each line is aligned by its own width to the right edge at 1260: "ab" is 72 wide and starts at
  // 1188, "c" is 36 wide and starts at 1224.
  EXPECT_NEAR(d[1].a.x, 960 + 300 - 2 * 36, 1e-3);
  EXPECT_NEAR(d[1].a.y, 540 - 100 + 6, 1e-3);
  EXPECT_NEAR(d[2].a.x, 960 + 300 - 36, 1e-3);
  EXPECT_NEAR(d[2].a.y, 540 - 100 + 72 + 6, 1e-3);
  t->richText = false;
  t->setText("<#FF0000>x</color>");
  world->frame(0.02);
  EXPECT_EQ(rendertest::drawn(*world).commands[1].text, "<#FF0000>x</color>");
}

// The default measure, counting the runs it is asked for.
class CountingMetrics final : public td::TextMetrics {
 public:
  // Holds the list by reference, since the render service takes ownership of the measure while the
  // test goes on reading the list.
  explicit CountingMetrics(std::vector<std::string>& asked) : asked_(asked) {}
  float width(const std::string& text, float sizePx) const override {
    asked_.push_back(text);
    return td::TextMetrics::width(text, sizePx);
  }

 private:
  std::vector<std::string>& asked_;
};

TEST(TextPaint, MeasuresAgainOnlyWhenTheRunsTheSizeOrTheMeasureChange) {
  auto world = uitest::makeWorld();
  rendertest::load(*world, R"({"objects":[{"name":"Ui","components":[{"type":"Canvas"}],"children":[
      {"name":"Label","components":[{"type":"RectLayout","sizeDelta":[600,200]},
        {"type":"Text","text":"ab<#FF0000>c</color>","fontSize":60}]}]}]})");
  auto& render = world->service<td::RenderService>();
  std::vector<std::string> asked;
  render.setTextMetrics(std::make_unique<CountingMetrics>(asked));
  auto* t = world->find("Ui/Label")->getComponent<td::Text>();
  auto firstX = [&] { return rendertest::drawn(*world).commands.at(1).a.x; };
  struct Step {
    const char* what;
    std::function<void()> change;
    // Texts that width() is asked for, in order; empty means no run may be measured in that step.
    std::vector<std::string> measured;
    float width;  // of the whole line, at the size then
  } steps[] = {
      {"first paint", [] {}, {"ab", "c"}, 3 * 0.6f * 60},
      {"nothing changed", [] {}, {}, 3 * 0.6f * 60},
      {"moved",
       [&] {
         t->transform().setLocalPosition({10, 0, 0});
       },
       {},
       3 * 0.6f * 60},
      {"new text", [&] { t->setText("abcd"); }, {"abcd"}, 4 * 0.6f * 60},
      {"new size", [&] { t->fontSize = 30; }, {"abcd"}, 4 * 0.6f * 30},
      {"new measure",
       [&] { render.setTextMetrics(std::make_unique<CountingMetrics>(asked)); },
       {"abcd"},
       4 * 0.6f * 30},
      {"markup off", [&] { t->richText = false; }, {"abcd"}, 4 * 0.6f * 30},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    asked.clear();
    s.change();
    world->frame(0.02);
    EXPECT_EQ(asked, s.measured);
    // The move by 10 stays for the later steps: the line starts at 960 - 54 = 906, then at 916,
    // and with four characters at 60 px at 970 - 72 = 898.
    const float left = 960 + t->transform().localPosition().x - s.width / 2;
    EXPECT_NEAR(firstX(), left, 1e-3);
  }
}

}  // namespace
