#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "render_fixture.h"

namespace {

using Kind = td::DrawCommand::Kind;

// Camera at the origin, 5 units up and down: 108 pixels per unit on the 1920 x 1080 screen.
const char* kScene = R"({"objects":[
  {"name":"Cam","tag":"MainCamera","position":[0,0,-10],"components":[{"type":"Camera","size":5,"background":"#336699"}]},
  {"name":"Front","position":[0,0],"components":[{"type":"SpriteRenderer","sprite":"sprites/coin.svg","sortingLayer":1,"sortingOrder":-3}]},
  {"name":"Back","position":[1,1],"components":[{"type":"SpriteRenderer","sprite":"sprites/coin.svg","sortingOrder":5}]},
  {"name":"Mid","position":[-1,0],"components":[{"type":"SpriteRenderer","sprite":"sprites/coin.svg","sortingOrder":5}]},
  {"name":"Hidden","components":[{"type":"SpriteRenderer","sprite":"sprites/coin.svg","enabled":false}]},
  {"name":"Far","position":[100,0],"components":[{"type":"SpriteRenderer","sprite":"sprites/coin.svg"}]},
  {"name":"Line","components":[{"type":"LineRenderer","points":[[0,0,0],[1,0,0],[1,1,0]],"width":0.1,
      "startColor":[1,0,0,1],"endColor":[0,0,1,1]}]},
  {"name":"Pool","position":[0,-2],"components":[{"type":"SpriteRenderer","sprite":"sprites/water.svg","drawMode":"tiled",
      "size":[3,0.5],"sortingOrder":1}]}]})";

class DrawListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = rendertest::makeWorld();
    rendertest::load(*world, kScene);
    world->frame(0.02);
  }
  const td::DrawList& list() { return rendertest::drawn(*world); }
  std::unique_ptr<td::World> world;
};

TEST_F(DrawListTest, ClearsWithTheCameraThenDrawsByLayerOrderAndArrival) {
  const auto& c = list().commands;
  ASSERT_EQ(c.size(), 1u + 2 /*line segments*/ + 1 /*pool*/ + 2 /*back, mid*/ + 1 /*front*/);
  EXPECT_EQ(c[0].kind, Kind::Clear);
  EXPECT_NEAR(c[0].color.r, 0x33 / 255.0f, 1e-6);
  EXPECT_EQ(c[1].kind, Kind::Line);
  EXPECT_EQ(c[2].kind, Kind::Line);
  EXPECT_EQ(c[3].image, "sprites/water.svg");
  EXPECT_EQ(c[4].center.x, 960 + 108);  // Back, then Mid: same order, Back came first
  EXPECT_EQ(c[5].center.x, 960 - 108);
  EXPECT_EQ(c[6].layer, 1);  // Front, on the higher layer, last
  EXPECT_EQ(list().screen, (td::Vec2{1920, 1080}));
}

// Keys changed by game code between frames reorder the next frame's list, and only then.
TEST_F(DrawListTest, ChangedSortingKeysReorderTheNextFrame) {
  auto order = [&] {
    std::string out;
    for (const td::DrawCommand& d : list().commands)
      if (d.kind == Kind::Sprite && d.image == "sprites/coin.svg")
        out += d.center.x > 960 ? "B" : d.center.x < 960 ? "M" : "F";
    return out;
  };
  ASSERT_EQ(order(), "BMF");
  world->find("Back")->getComponent<td::SpriteRenderer>()->sortingOrder = 6;
  world->frame(0.02);
  EXPECT_EQ(order(), "MBF");
  world->find("Front")->getComponent<td::SpriteRenderer>()->sortingLayer = -1;
  world->frame(0.02);
  EXPECT_EQ(order(), "FMB");
  world->frame(0.02);
  EXPECT_EQ(order(), "FMB");
  world->find("Back")->getComponent<td::SpriteRenderer>()->sortingOrder = 5;
  world->frame(0.02);
  EXPECT_EQ(order(), "FBM");
}

TEST_F(DrawListTest, SpritesLandAtTheirPixelsWithTheirSizeTurnAndMirror) {
  const auto& back = list().commands[4];
  EXPECT_EQ(back.kind, Kind::Sprite);
  EXPECT_FLOAT_EQ(back.center.y, 540 - 108);
  EXPECT_NEAR(back.size.x, 0.4f * 108, 1e-3);  // 40 px at 100 per unit
  EXPECT_NEAR(back.angle, 0, 1e-4);

  td::Object* b = world->find("Back");
  b->transform().setLocalRotation(td::Quat::aroundZ(30));
  b->transform().setLocalScale({-2, 1, 1});
  world->frame(0.02);
  const auto& turned = list().commands[4];
  EXPECT_NEAR(turned.size.x, 0.8f * 108, 1e-3);
  EXPECT_NEAR(turned.size.y, 0.4f * 108, 1e-3);
  // Mirrored in x: the quad's x axis points the other way, and the image is flipped along the other.
  EXPECT_NEAR(std::remainder(turned.angle - 210, 360.0f), 0, 1e-3);
  EXPECT_TRUE(turned.flipY);

  // A blade turned 60 degrees about its upright axis shows half its width.
  b->transform().setLocalScale({1, 1, 1});
  b->transform().setLocalRotation(td::Quat::euler(0, 60, 0));
  world->frame(0.02);
  EXPECT_NEAR(list().commands[4].size.x, 0.2f * 108, 1e-2);
  EXPECT_NEAR(list().commands[4].size.y, 0.4f * 108, 1e-3);
}

TEST_F(DrawListTest, APivotMovesTheQuadAndTiledSpritesRepeat) {
  auto* front = world->find("Front")->getComponent<td::SpriteRenderer>();
  td::Sprite s = front->sprite();
  s.pivot = {0, 0};
  front->setSprite(s);
  world->frame(0.02);
  const auto& f = list().commands.back();
  EXPECT_NEAR(f.center.x, 960 + 0.2f * 108, 1e-3);
  EXPECT_NEAR(f.center.y, 540 - 0.2f * 108, 1e-3);

  const auto& pool = list().commands[3];
  const td::Vec2 tile = world->find("Pool")->getComponent<td::SpriteRenderer>()->sprite().worldSize(*world);
  EXPECT_NEAR(pool.size.x, 3 * 108, 1e-3);
  EXPECT_NEAR(pool.u1, 3 / tile.x, 1e-4);
  EXPECT_NEAR(pool.v1, 0.5f / tile.y, 1e-4);
}

TEST_F(DrawListTest, LinesRunTheirColourAlongTheLength) {
  const auto& a = list().commands[1];
  const auto& b = list().commands[2];
  EXPECT_EQ(a.a, (td::Vec2{960, 540}));
  EXPECT_EQ(a.b, (td::Vec2{960 + 108, 540}));
  EXPECT_EQ(b.b, (td::Vec2{960 + 108, 540 - 108}));
  EXPECT_NEAR(a.width, 10.8f, 1e-4);
  EXPECT_EQ(a.color, td::Color::red());
  EXPECT_NEAR(a.color2.r, 0.5f, 1e-5);  // halfway along
  EXPECT_EQ(b.color2, (td::Color{0, 0, 1, 1}));
  world->find("Line")->getComponent<td::LineRenderer>()->setEnabled(false);
  world->frame(0.02);
  for (const auto& c : list().commands) EXPECT_NE(c.kind, Kind::Line);
}

TEST_F(DrawListTest, WithoutAMainCameraOnlyTheClearRemains) {
  world->find("Cam")->setActive(false);
  world->frame(0.02);
  ASSERT_EQ(list().commands.size(), 1u);
  EXPECT_EQ(list().commands[0].color, td::Color::black());
}

// Sprites wholly off screen make no command; the screen's right edge is 960 / 108 = 8.89 units out and
// its top 5. Each case is drawn, changed, and drawn again, so that what was out of view comes into it.
TEST(DrawListCulling, SpritesOutOfViewMakeNoCommandAndPartlySeenOnesDo) {
  struct Case {
    const char* what;
    const char* sprite;  // the SpriteRenderer's settings
    td::Vec2 at;
    bool first;
    std::function<void(td::Object&)> change;
    bool second;
  };
  const auto none = [](td::Object&) {};
  const Case cases[] = {
      {"wholly right of the screen", R"("sprite":"sprites/coin.svg")", {9.2f, 0}, false, none, false},
      {"its left edge on screen", R"("sprite":"sprites/coin.svg")", {9.0f, 0}, true, none, true},
      {"pivot at its right edge",
       R"("sprite":{"image":"sprites/coin.svg","pivot":[1,0.5]})",
       {9.2f, 0},
       true,
       none,
       true},
      {"scaled up from out of view",
       R"("sprite":"sprites/coin.svg")",
       {9.5f, 0},
       false,
       [](td::Object& o) {
         o.transform().setLocalScale({4, 4, 1});
       },
       true},
      {"tiled wider from out of view",
       R"("sprite":"sprites/water.svg","drawMode":"tiled","size":[0.2,0.2])",
       {9.5f, 0},
       false,
       [](td::Object& o) {
         o.getComponent<td::SpriteRenderer>()->setSize({3, 0.2f});
       },
       true},
      {"pivot moved from out of view",
       R"("sprite":"sprites/coin.svg")",
       {9.5f, 0},
       false,
       [](td::Object& o) {
         auto* r = o.getComponent<td::SpriteRenderer>();
         td::Sprite s = r->sprite();
         s.pivot = {3, 0.5f};
         r->setSprite(s);
       },
       true},
      {"swung down into view about a far pivot",
       R"("sprite":{"image":"sprites/coin.svg","pivot":[-10,0.5]})",
       {0, 6},
       false,
       [](td::Object& o) { o.transform().setLocalRotation(td::Quat::aroundZ(-90)); },
       true},
      {"moved off the screen",
       R"("sprite":"sprites/coin.svg")",
       {8, 0},
       true,
       [](td::Object& o) {
         o.transform().setLocalPosition({9.3f, 0, 0});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = rendertest::makeWorld();
    rendertest::load(*world, std::string(R"({"objects":[
      {"name":"Cam","tag":"MainCamera","position":[0,0,-10],"components":[{"type":"Camera","size":5}]},
      {"name":"S","position":[)") +
                                 std::to_string(c.at.x) + "," + std::to_string(c.at.y) +
                                 R"(],"components":[{"type":"SpriteRenderer",)" + c.sprite + "}]}]}");
    const auto sprites = [&] {
      world->frame(0.02);
      return std::count_if(rendertest::drawn(*world).commands.begin(),
                           rendertest::drawn(*world).commands.end(),
                           [](const td::DrawCommand& d) { return d.kind == Kind::Sprite; });
    };
    EXPECT_EQ(sprites(), c.first ? 1 : 0);
    c.change(*world->find("S"));
    EXPECT_EQ(sprites(), c.second ? 1 : 0);
  }
}

// The quick test a sprite takes before anything else may only drop what the pixel test would: swept
// across each edge of the screen, near and far from the origin, upright and turned.
TEST(DrawListCulling, TheWorldUnitTestDropsNothingThePixelTestKeeps) {
  struct Case {
    td::Vec2 camera;
    float angle, pixelsPerUnit;
  } cases[] = {{{0, 0}, 0, 108}, {{12345.5f, -678.25f}, 0, 108}, {{3, 1}, 0, 7.5f}, {{0, 0}, 30, 108}};
  for (const Case& c : cases) {
    td::RenderView v;
    v.camera = c.camera;
    v.cameraAngle = c.angle;
    v.pixelsPerUnit = c.pixelsPerUnit;
    v.cosA = std::cos(c.angle * td::kDeg2Rad);
    v.sinA = std::sin(c.angle * td::kDeg2Rad);
    v.upright();
    EXPECT_EQ(v.worldHalf.x >= 0, c.angle == 0);
    int dropped = 0;
    for (float reach : {0.0f, 0.37f, 4.0f, 250.0f})
      for (int side = 0; side < 4; ++side)
        for (int k = -400; k <= 400; ++k) {
          // Points about the edge's line, a hundredth of a pixel apart, and along it.
          const float across = static_cast<float>(k) * 0.01f / c.pixelsPerUnit;
          const float edgeX = 960 / c.pixelsPerUnit + reach, edgeY = 540 / c.pixelsPerUnit + reach;
          const td::Vec2 d = side == 0   ? td::Vec2{edgeX + across, static_cast<float>(k) * 0.003f}
                             : side == 1 ? td::Vec2{-edgeX - across, 0.5f}
                             : side == 2 ? td::Vec2{0.25f, edgeY + across}
                                         : td::Vec2{-1, -edgeY - across};
          const td::Vec2 p = c.camera + d;
          const bool kept = v.visible(v.toPixels(p), reach * v.pixelsPerUnit + 1);
          const bool off = v.surelyOffScreen(p, reach);
          ASSERT_FALSE(off && kept) << "at " << p.x << ", " << p.y << " reach " << reach;
          dropped += off;
        }
    // Well past the edges it does drop them.
    EXPECT_GT(dropped, 0);
    EXPECT_TRUE(v.surelyOffScreen(c.camera + td::Vec2{40 * 960 / c.pixelsPerUnit, 0}, 1));
    EXPECT_FALSE(v.surelyOffScreen(c.camera, 0));
  }
}

// A window draws the camera between its poses at the last two steps, as it draws moving bodies.
TEST(CameraBetweenSteps, TheViewIsPartWayToWhereTheCameraStepped) {
  auto world = rendertest::makeWorld();
  rendertest::load(*world, R"({"objects":[
    {"name":"Cam","tag":"MainCamera","position":[0,0,-10],"components":[{"type":"Camera","size":5}]},
    {"name":"Coin","components":[{"type":"SpriteRenderer","sprite":"sprites/coin.svg"}]}]})");
  auto& render = world->service<td::RenderService>();
  render.setCameraBetweenSteps(true);
  auto coinX = [&] { return rendertest::drawn(*world).commands.at(1).center.x; };
  world->frame(0.02);  // a step with the camera at 0
  EXPECT_FLOAT_EQ(coinX(), 960);
  world->find("Cam")->transform().setPosition({1, 0, -10});  // before the next step, as a follow script does
  world->frame(0.03);                                        // that step and half of the next
  EXPECT_NEAR(coinX(), 960 - 0.5f * 108, 1e-3);
  world->frame(0.005);  // no step: three quarters into it
  EXPECT_NEAR(coinX(), 960 - 0.75f * 108, 1e-3);
  EXPECT_EQ(world->find("Cam")->transform().position().x, 1);  // the game sees where it stepped to
  render.setCameraBetweenSteps(false);
  world->frame(0.001);
  EXPECT_NEAR(coinX(), 960 - 108, 1e-3);
}

}  // namespace

namespace {

// Copies land in slots that last frame's commands left, text or none.
TEST(DrawListBuilder, AppendedCopiesReplaceWhatTheSlotHeld) {
  td::DrawList list;
  td::DrawCommand withText, plain;
  withText.kind = Kind::Text;
  withText.text = "Coins 12";
  plain.kind = Kind::Rect;
  plain.color = td::Color::red();
  {
    td::DrawListBuilder out(list);
    out.append(withText);
    out.append(plain);
  }
  {
    td::DrawListBuilder out(list);
    out.append(plain);
    out.append(withText);
    out.append(plain);
  }
  ASSERT_EQ(list.commands.size(), 3u);
  EXPECT_EQ(list.commands[0].kind, Kind::Rect);
  EXPECT_EQ(list.commands[0].text, "");
  EXPECT_EQ(list.commands[0].color, td::Color::red());
  EXPECT_EQ(list.commands[1].kind, Kind::Text);
  EXPECT_EQ(list.commands[1].text, "Coins 12");
  EXPECT_EQ(list.commands[2].text, "");
}

}  // namespace
