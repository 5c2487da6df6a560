/*
 * Checks the number texts, the slider and the filled image. A slider keeps its value within its
 * bounds and passes it on to its fill, either as the right anchor of a stretched rectangle or as
 * the amount of a filled image. The image then turns its amount into a smaller quad with matching
 * texture coordinates, or into a radial amount. The tests follow that path from the setters to the
 * layout and the draw commands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/image.h"
#include "platform/ui/number_format.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/slider.h"
#include "ui_fixture.h"

namespace {

TEST(NumberFormat, WholeNumbersPlainAndFloatsInTheirShortestForm) {
  EXPECT_EQ(td::formatInt(0), "0");
  EXPECT_EQ(td::formatInt(-1200), "-1200");
  EXPECT_EQ(td::formatInt(1000000), "1000000");
  // Shortest means the fewest digits that still give the same float: 6.95f is really about
  // 6.9499998 but prints as 6.95. Minus zero loses its sign, and 1e7 is written without an
  // exponent.
  const std::pair<float, const char*> floats[] = {{5.0f, "5"},
                                                  {5.5f, "5.5"},
                                                  {0.1f, "0.1"},
                                                  {-0.0f, "0"},
                                                  {20.0f, "20"},
                                                  {1e7f, "10000000"},
                                                  {0.000125f, "0.000125"},
                                                  {6.95f, "6.95"},
                                                  {-3.25f, "-3.25"},
                                                  {std::numeric_limits<float>::infinity(), "Infinity"},
                                                  {std::nanf(""), "NaN"}};
  for (auto [v, s] : floats) EXPECT_EQ(td::formatShortest(v), s) << v;
}

class SliderTest : public ::testing::Test {
 protected:
  // The argument must be a complete component object, as it is spliced into the bar's list after a
  // comma. Two children are offered as fills, a stretched rectangle and a radial image. Each call
  // replaces the world, so pointers taken from an earlier load no longer hold.
  void load(const std::string& slider) {
    world = uitest::makeWorld();
    rendertest::load(*world, R"({"objects":[{"name":"Ui","components":[{"type":"Canvas"}],"children":[
        {"name":"Bar","components":[{"type":"RectLayout","sizeDelta":[400,40]},)" +
                                 slider + R"(],"children":[
          {"name":"Fill","components":[{"type":"RectLayout","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},
            {"type":"Image","color":"#FFF533"}]},
          {"name":"Radial","components":[{"type":"Image","imageType":"filled","fillMethod":"radial360"}]}]}]}]})");
    bar = world->find("Ui/Bar")->getComponent<td::Slider>();
  }
  std::unique_ptr<td::World> world;
  td::Slider* bar = nullptr;
};

TEST_F(SliderTest, TheValueStaysWithinItsBoundsAndOnWholeNumbers) {
  load(R"({"type":"Slider","minValue":8,"maxValue":20,"value":30,"wholeNumbers":true,"fill":"Ui/Bar/Fill"})");
  EXPECT_EQ(bar->value(), 20);  // content above the maximum
  // Halves go to the even neighbour: 8.5 gives 8 and 9.5 gives 10. NaN, which no plain comparison
  // would catch, becomes the minimum.
  const std::pair<float, float> cases[] = {{7, 8},      {8.4f, 8}, {8.5f, 8},         {9.5f, 10},
                                           {12.6f, 13}, {25, 20},  {std::nanf(""), 8}};
  for (auto [in, out] : cases) {
    bar->setValue(in);
    EXPECT_EQ(bar->value(), out) << in;
  }
  bar->setWholeNumbers(false);
  bar->setValue(12.25f);
  EXPECT_EQ(bar->value(), 12.25f);
  bar->setMaxValue(10);  // the value follows the bound
  EXPECT_EQ(bar->value(), 10);
  bar->setMaxValue(5);  // past the minimum: the minimum moves too
  EXPECT_EQ(bar->minValue(), 5);
  // The range is now 5 to 5. Dividing by its width would be 0 / 0, so the normalised value has to
  // be settled as 0.
  EXPECT_EQ(bar->value(), 5);
  EXPECT_EQ(bar->normalizedValue(), 0);
}

TEST_F(SliderTest, TheFillFollowsTheNormalisedValue) {
  load(R"({"type":"Slider","minValue":0,"maxValue":8,"value":2,"fill":"Ui/Bar/Fill"})");
  auto* fill = world->find("Ui/Bar/Fill")->getComponent<td::RectLayout>();
  // 2 of 8 is a quarter. The anchor is already set after loading, before any frame has run.
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f);
  bar->setValue(6);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.75f);
  world->frame(0.02);
  const td::Rect r = fill->screenRect();
  EXPECT_NEAR(r.size().x, 300, 1e-3);  // three quarters of the 400 wide bar
  // Only the right edge moves; the left one stays at the bar's left end, 760.
  EXPECT_NEAR(r.min.x, 960 - 200, 1e-3);
  EXPECT_EQ(bar->fillImage()->color(), (td::Color{1, 0xF5 / 255.0f, 0x33 / 255.0f, 1}));

  // A filled image as the fill gets the amount instead.
  bar->fill = world->find("Ui/Bar/Radial");
  bar->setValue(2);
  // This image is of the filled type, so it gets 2 / 8 as its amount.
  EXPECT_FLOAT_EQ(world->find("Ui/Bar/Radial")->getComponent<td::Image>()->fillAmount(), 0.25f);
}

TEST_F(SliderTest, AMinimumAboveTheMaximumIsAContentError) {
  load(R"({"type":"Slider","minValue":9,"maxValue":3})");
  // The mistake is found during loading and recorded in the world, with the object's path and both
  // numbers.
  EXPECT_TRUE(world->failed());
  EXPECT_EQ(world->failure(), "Slider on 'Ui/Bar': minValue 9 is above maxValue 3");
}

TEST(ImageFill, TheAmountStaysWithinZeroAndOneAndShapesTheQuad) {
  auto world = uitest::makeWorld();
  rendertest::load(*world, R"({"objects":[{"name":"Ui","components":[{"type":"Canvas"}],"children":[
      {"name":"Bar","components":[{"type":"RectLayout","sizeDelta":[400,100]},
        {"type":"Image","sprite":"sprites/slider_fill.svg","imageType":"filled","fillAmount":3}]}]}]})");
  auto* img = world->find("Ui/Bar")->getComponent<td::Image>();
  // The content asks for 3, which is cut to 1 on loading just as the setter would do.
  EXPECT_EQ(img->fillAmount(), 1);
  for (auto [in, out] : {std::pair{-0.5f, 0.0f}, std::pair{0.4f, 0.4f}, std::pair{7.0f, 1.0f},
                         std::pair{std::nanf(""), 0.0f}}) {
    img->setFillAmount(in);
    EXPECT_EQ(img->fillAmount(), out) << in;
  }
  img->setFillAmount(0.25f);
  world->frame(0.02);
  // Refers to this frame's draw list; later frames are read through drawn() again.
  const auto& c = rendertest::drawn(*world).commands.back();
  EXPECT_NEAR(c.size.x, 100, 1e-3);  // the left quarter of the bar
  EXPECT_NEAR(c.center.x, 960 - 200 + 50, 1e-3);
  // The texture is cut along with the quad, so the picture is cropped and not squeezed.
  EXPECT_NEAR(c.u1, 0.25f, 1e-6);
  img->fillOrigin = td::Image::FillOrigin::Right;
  world->frame(0.02);
  // Filled from the right, the quad runs from 1060 to 1160 and shows the last quarter of the
  // texture.
  EXPECT_NEAR(rendertest::drawn(*world).commands.back().center.x, 960 + 200 - 50, 1e-3);
  EXPECT_NEAR(rendertest::drawn(*world).commands.back().u0, 0.75f, 1e-6);
  img->fillMethod = td::Image::FillMethod::Radial360;
  world->frame(0.02);
  // A radial fill keeps the full 400 wide quad and hands the amount on in the draw command
  // instead.
  EXPECT_NEAR(rendertest::drawn(*world).commands.back().size.x, 400, 1e-3);
  EXPECT_FLOAT_EQ(rendertest::drawn(*world).commands.back().radial, 0.25f);
  img->setFillAmount(0);
  world->frame(0.02);
  EXPECT_EQ(rendertest::drawn(*world).commands.size(), 1u);  // nothing but the clear
}

}  // namespace
