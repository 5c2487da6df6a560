// Sliced images: the nine pieces a panel is drawn in, where they land and which part of the sprite each
// shows, and the border's content errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/rect_layout.h"
#include "ui_fixture.h"

namespace {

// A sliced panel.svg (96 x 96 pixels) on a 1280 x 720 screen: 2/3 of a pixel per canvas unit.
std::vector<td::DrawCommand> pieces(td::World& w, const std::string& panel) {
  w.service<td::Input>().setScreenSize({1280, 720});
  rendertest::load(
      w, R"({"objects":[{"name":"Ui","components":[{"type":"Canvas"}],"children":[)" + panel + "]}]}");
  w.frame(0.02);
  const auto& all = rendertest::drawn(w).commands;
  return {all.begin() + 1, all.end()};  // past the clear
}

struct Edges {
  float left, top, right, bottom;
};
Edges edges(const td::DrawCommand& c) {
  return {c.center.x - c.size.x / 2, c.center.y - c.size.y / 2, c.center.x + c.size.x / 2,
          c.center.y + c.size.y / 2};
}

TEST(SlicedImage, CornersKeepTheirSizeEdgesStretchAlongThemselvesAndTheMiddleBothWays) {
  auto world = uitest::makeWorld();
  const auto p = pieces(*world, R"({"name":"Panel","position":[-300,200],"components":[
      {"type":"RectLayout","sizeDelta":[330,111]},
      {"type":"Image","sprite":"sprites/panel.svg","imageType":"sliced","border":24,"color":[1,1,1,0.9]}]})");
  ASSERT_EQ(p.size(), 9u);
  const td::Rect box = world->find("Ui/Panel")->getComponent<td::RectLayout>()->screenRect();
  const float k = 2.0f / 3;  // screen pixels per canvas unit
  // Rows top to bottom, pieces left to right; edges in screen pixels (y down).
  const float xs[4] = {box.min.x, box.min.x + 24 * k, box.max.x - 24 * k, box.max.x};
  const float ys[4] = {box.min.y, box.min.y + 24 * k, box.max.y - 24 * k, box.max.y};
  const float uv[4] = {0, 0.25f, 0.75f, 1};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const int row = i / 3, col = i % 3;
    const td::DrawCommand& c = p[static_cast<size_t>(i)];
    EXPECT_EQ(c.kind, td::DrawCommand::Kind::Sprite);
    EXPECT_EQ(c.image, "sprites/panel.svg");
    EXPECT_EQ(c.color, (td::Color{1, 1, 1, 0.9f}));
    const Edges e = edges(c);
    EXPECT_NEAR(e.left, xs[col], 1e-3);
    EXPECT_NEAR(e.right, xs[col + 1], 1e-3);
    EXPECT_NEAR(e.top, ys[row], 1e-3);
    EXPECT_NEAR(e.bottom, ys[row + 1], 1e-3);
    EXPECT_FLOAT_EQ(c.u0, uv[col]);
    EXPECT_FLOAT_EQ(c.u1, uv[col + 1]);
    EXPECT_FLOAT_EQ(c.v0, uv[row]);
    EXPECT_FLOAT_EQ(c.v1, uv[row + 1]);
    // One raster for all nine: the whole sprite at the size its corners show.
    EXPECT_NEAR(c.imagePixels.x, 96 * k, 1e-3);
    EXPECT_NEAR(c.imagePixels.y, 96 * k, 1e-3);
  }
  // Neighbours share their edges exactly enough to leave no gap.
  EXPECT_NEAR(edges(p[0]).right, edges(p[1]).left, 1e-4);
  EXPECT_NEAR(edges(p[1]).bottom, edges(p[4]).top, 1e-4);
}

TEST(SlicedImage, BordersFitTheRectangleAndTheSprite) {
  struct Case {
    const char* what;
    std::string image;  // the Image's settings after the type
    float w, h;         // the rectangle in canvas units
    size_t count;
    // The top left piece: its size in canvas units and its texture part.
    float cornerW, cornerH, cornerU1, cornerV1;
  } cases[] = {
      {"smaller than two borders: both shrink alike, no middle",
       R"("sprite":"sprites/panel.svg","border":24)", 40, 30, 4, 20, 15, 0.25f, 0.25f},
      {"left and right only: three pieces the full height",
       R"("sprite":"sprites/panel.svg","border":[24,0,24,0])", 200, 100, 3, 24, 100, 0.25f, 1},
      {"no border: the whole sprite stretched", R"("sprite":"sprites/panel.svg","border":0)", 200, 100, 1,
       200, 100, 1, 1},
      {"each side its own", R"("sprite":"sprites/panel.svg","border":[10,20,30,40])", 200, 100, 9, 10, 20,
       10.0f / 96, 20.0f / 96},
      {"borders over the whole sprite leave it its middle pixel",
       R"("sprite":"sprites/panel.svg","border":[60,24,60,24])", 300, 100, 9, 47.5f, 24, 47.5f / 96, 0.25f},
      {"a sprite cut from the image at 200 pixels per unit: border pixels of the cut part, half a unit each",
       R"("sprite":{"image":"sprites/panel.svg","rect":[0,0,48,96],"ppu":200},"border":[12,12,12,12])", 200,
       100, 9, 6, 6, 0.125f, 0.125f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = uitest::makeWorld();
    const auto p = pieces(*world, R"({"name":"Panel","components":[{"type":"RectLayout","sizeDelta":[)" +
                                      std::to_string(c.w) + "," + std::to_string(c.h) +
                                      R"(]},{"type":"Image","imageType":"sliced",)" + c.image + "}]}");
    ASSERT_EQ(p.size(), c.count);
    const float k = 2.0f / 3;
    EXPECT_NEAR(p[0].size.x, c.cornerW * k, 1e-3);
    EXPECT_NEAR(p[0].size.y, c.cornerH * k, 1e-3);
    EXPECT_FLOAT_EQ(p[0].u0, 0);
    EXPECT_FLOAT_EQ(p[0].v0, 0);
    EXPECT_NEAR(p[0].u1, c.cornerU1, 1e-6);
    EXPECT_NEAR(p[0].v1, c.cornerV1, 1e-6);
    // Whatever the border, the pieces cover the rectangle once.
    float area = 0;
    for (const td::DrawCommand& d : p) area += d.size.x * d.size.y;
    EXPECT_NEAR(area, c.w * c.h * k * k, 1e-2);
  }
}

TEST(SlicedImage, PiecesTurnAndScaleWithTheObject) {
  auto world = uitest::makeWorld();
  // Turned a quarter counter-clockwise and doubled: the top left corner lands at the bottom left.
  const auto p = pieces(*world, R"({"name":"Panel","rotation":90,"scale":2,"components":[
      {"type":"RectLayout","sizeDelta":[300,100]},
      {"type":"Image","sprite":"sprites/panel.svg","imageType":"sliced","border":24}]})");
  ASSERT_EQ(p.size(), 9u);
  const float k = 2.0f / 3;
  // Canvas centre (960, 540) is screen (640, 360). The corner's centre is (-138, 38) units from the
  // panel's centre before the turn, twice that after scaling; turned: (-76, -276), y up.
  EXPECT_NEAR(p[0].center.x, 640 + -76 * k, 1e-2);
  EXPECT_NEAR(p[0].center.y, 360 + 276 * k, 1e-2);
  EXPECT_NEAR(p[0].size.x, 48 * k, 1e-3);
  EXPECT_FLOAT_EQ(p[0].angle, 90);
  EXPECT_NEAR(p[0].imagePixels.x, 192 * k, 1e-3);
}

TEST(SlicedImage, ABorderThatIsNotFourSidesOfPixelsIsAContentError) {
  for (const char* border : {"[24,24,24]", "-1", "[24,24,-24,24]", "\"wide\"", "[24,24,24,null]"}) {
    SCOPED_TRACE(border);
    auto world = uitest::makeWorld();
    const std::string err = rendertest::loadError(
        *world, std::string(R"({"objects":[{"name":"Ui","components":[{"type":"Canvas"}],"children":[
          {"name":"Panel","components":[{"type":"Image","sprite":"sprites/panel.svg","imageType":"sliced","border":)") +
                    border + "}]}]}]}");
    EXPECT_NE(err.find("expects a border of sprite pixels"), std::string::npos) << err;
    EXPECT_NE(err.find("Panel"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
  }
}

}  // namespace
