/*
 * Checks how interface rectangles are sized, placed and ordered, by loading small JSON scenes and
 * reading the numbers back. The scale tests set a screen size and ask the canvas for its scale
 * factor and its size in canvas units. The placement test reads rectangles in those units, y
 * growing upwards from the bottom left, and once in screen pixels. The draw order test runs a
 * frame first and then reads the commands it painted. No world is shared between tests.
 */
#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/rect_layout.h"
#include "ui_fixture.h"

namespace {

using Kind = td::DrawCommand::Kind;

// The blend is done on logarithms: 3840 x 1080 against 1920 x 1080 gives ratios 2 and 1, base-two
// logs 1 and 0, halfway 0.5, and so a scale of 2^0.5, about 1.414. A plain average would give 1.5.
TEST(CanvasScale, BlendsTheWidthAndHeightRatiosOfTheReference) {
  struct Case {
    float w, h, match, scale;
  } cases[] = {
      {1920, 1080, 0.5f, 1},  {3840, 2160, 0.5f, 2},
      {960, 540, 0.5f, 0.5f}, {3840, 1080, 0.5f, std::sqrt(2.0f)},  // twice as wide: halfway in log space
      {2400, 1080, 1, 1},                                           // by height alone
      {2400, 1080, 0, 1.25f},                                       // by width alone
  };
  for (const Case& c : cases) {
    auto world = uitest::makeWorld();
    world->service<td::Input>().setScreenSize({c.w, c.h});
    rendertest::load(*world, R"({"objects":[{"name":"Ui","components":[{"type":"Canvas","match":)" +
                                 std::to_string(c.match) + "}]}]}");
    auto* canvas = world->find("Ui")->getComponent<td::Canvas>();
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5) << c.w << "x" << c.h;
    // Size is in canvas units, so multiplying by the scale must lead back to the screen's pixels:
    // 3840 at scale 1.414 is about 2715 units wide.
    EXPECT_NEAR(canvas->size().x * canvas->scaleFactor(), c.w, 1e-2);
  }
}

// No frame runs between a change and the next reading, so the scale has to follow the screen size
// and the canvas fields at once.
TEST(CanvasScale, FollowsTheScreenAndItsSettingsWhenTheyChange) {
  auto world = uitest::makeWorld();
  rendertest::load(*world, R"({"objects":[{"name":"Ui","components":[{"type":"Canvas"}]}]})");
  auto* canvas = world->find("Ui")->getComponent<td::Canvas>();
  EXPECT_NEAR(canvas->scaleFactor(), 1, 1e-6);
  world->service<td::Input>().setScreenSize({3840, 2160});
  EXPECT_NEAR(canvas->scaleFactor(), 2, 1e-5);
  world->service<td::Input>().setScreenSize({2400, 1080});
  canvas->match = 0;
  EXPECT_NEAR(canvas->scaleFactor(), 1.25f, 1e-5);
  // With match still 0 only the widths count: 2400 / 1200 = 2.
  canvas->referenceResolution = {1200, 1080};
  EXPECT_NEAR(canvas->scaleFactor(), 2, 1e-5);
  canvas->referenceResolution = {0, 1080};  // no usable reference: unscaled
  EXPECT_EQ(canvas->scaleFactor(), 1);
  EXPECT_NEAR(canvas->size().x, 2400, 1e-3);
}

// Anchors, pivots and margins on a 1280 x 720 screen (scale 2/3 at match 0.5).
TEST(RectLayouts, AnchorsPivotsAndPositionsPlaceTheRectangle) {
  auto world = uitest::makeWorld();
  // Both ratios are 2/3, so the canvas still measures 1920 x 1080 units and the rectangles below
  // are worked out in those.
  world->service<td::Input>().setScreenSize({1280, 720});
  rendertest::load(*world, R"({"objects":[{"name":"Ui","components":[{"type":"Canvas"}],"children":[
      {"name":"Stretch","components":[{"type":"RectLayout","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[-100,-40]}],
       "children":[{"name":"Corner","position":[-20,-10],
          "components":[{"type":"RectLayout","anchorMin":[1,1],"anchorMax":[1,1],"pivot":[1,1],"sizeDelta":[200,120]}]}]},
      {"name":"Scaled","position":[0,-300],"scale":2,
       "components":[{"type":"RectLayout","sizeDelta":[100,50]}],
       "children":[{"name":"Inner","position":[25,0],"components":[{"type":"RectLayout","sizeDelta":[10,10]}]}]},
      {"name":"Loose","position":[5,5]}]}]})");
  world->frame(0.02);
  auto rect = [&](const char* path) {
    return world->find(path)->getComponent<td::RectLayout>()->canvasRect();
  };
  auto near = [](td::Rect r, td::Rect want) {
    return std::abs(r.min.x - want.min.x) < 1e-3f && std::abs(r.min.y - want.min.y) < 1e-3f &&
           std::abs(r.max.x - want.max.x) < 1e-3f && std::abs(r.max.y - want.max.y) < 1e-3f;
  };
  // The anchors span the whole canvas and the negative sizeDelta shrinks it to 1820 x 1040, taken
  // evenly from both sides: 50 left and right, 20 above and below.
  EXPECT_TRUE(near(rect("Ui/Stretch"), {{50, 20}, {1870, 1060}}));
  // The anchor is the parent's top right, (1870, 1060). The position moves the pivot, here the
  // rectangle's own top right, to (1850, 1050), and the size extends left and down from it.
  EXPECT_TRUE(near(rect("Ui/Stretch/Corner"), {{1870 - 20 - 200, 1060 - 10 - 120}, {1850, 1050}}));
  EXPECT_TRUE(near(rect("Ui/Scaled"), {{960 - 100, 240 - 50}, {960 + 100, 240 + 50}}));
  // The parent's scale of 2 applies to the child's offset as well as its size: 25 becomes 50 and
  // 10 becomes 20.
  EXPECT_TRUE(near(rect("Ui/Scaled/Inner"), {{960 + 50 - 10, 240 - 10}, {960 + 50 + 10, 240 + 10}}));
  // On screen: pixels of 2/3 of a unit, y from the top.
  const td::Rect s = world->find("Ui/Scaled")->getComponent<td::RectLayout>()->screenRect();
  EXPECT_NEAR(s.min.x, (960 - 100) * 2 / 3.0f, 1e-3);
  // The smallest screen y belongs to the upper edge, which is the largest canvas y: 240 + 50 =
  // 290.
  EXPECT_NEAR(s.min.y, 720 - 290 * 2 / 3.0f, 1e-3);
  // The anchored position is the object's local x and y.
  auto* corner = world->find("Ui/Stretch/Corner")->getComponent<td::RectLayout>();
  EXPECT_EQ(corner->anchoredPosition(), (td::Vec2{-20, -10}));
  corner->setAnchoredPosition({0, 0});
  EXPECT_TRUE(near(corner->canvasRect(), {{1670, 940}, {1870, 1060}}));
}

TEST(DrawOrder, TheWorldFirstThenCanvasesByRisingSortingOrderEachInHierarchyOrder) {
  auto world = uitest::makeWorld();
  rendertest::load(*world, R"({"objects":[
      {"name":"Cam","tag":"MainCamera","position":[0,0,-10],"components":[{"type":"Camera"}]},
      {"name":"HighCanvas","components":[{"type":"Canvas","sortingOrder":3}],"children":[
        {"name":"Panel","components":[{"type":"Image","color":"#FF0000"}],"children":[
          {"name":"Caption","components":[{"type":"Text","text":"Paused"}]}]},
        {"name":"Hidden","active":false,"components":[{"type":"Image"}]},
        {"name":"Icon","components":[{"type":"RectLayout"},{"type":"Image","sprite":"sprites/icon_pause.svg"}]}]},
      {"name":"Coin","components":[{"type":"SpriteRenderer","sprite":"sprites/coin.svg","sortingOrder":100}]},
      {"name":"LowCanvas","components":[{"type":"Canvas","sortingOrder":-1}],"children":[
        {"name":"Bar","components":[{"type":"Image","color":"#00FF00"}]}]}]})");
  world->frame(0.02);
  const auto& c = rendertest::drawn(*world).commands;
  // The clear, the coin, the bar, the panel, its caption and the icon; the inactive object adds
  // nothing.
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[0].kind, Kind::Clear);
  EXPECT_EQ(c[1].image, "sprites/coin.svg");  // world sprites, whatever their order, under every canvas
  EXPECT_EQ(c[2].kind, Kind::Rect);
  EXPECT_EQ(c[2].color, (td::Color{0, 1, 0, 1}));  // the low canvas
  EXPECT_EQ(c[3].color, (td::Color{1, 0, 0, 1}));  // then the panel, its caption, the icon
  EXPECT_EQ(c[4].kind, Kind::Text);
  EXPECT_EQ(c[5].image, "sprites/icon_pause.svg");
  EXPECT_EQ(c[3].size, (td::Vec2{1920, 1080}));  // no layout: the whole parent
  EXPECT_EQ(c[5].size, (td::Vec2{100, 100}));

  // 10 is above the other canvas's 3, so the green bar moves from first of the interface to the
  // very last command.
  world->find("LowCanvas")->getComponent<td::Canvas>()->sortingOrder = 10;
  world->frame(0.02);
  EXPECT_EQ(rendertest::drawn(*world).commands.back().color, (td::Color{0, 1, 0, 1}));
}

}  // namespace
