// The SDL backend drawing a hand-built draw list in a real window on a virtual display: what lands where,
// in which colour. Checks regions and colours, never whole images.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/backend/sdl/draw_list_renderer.h"
#include "platform/backend/sdl/sdl_game.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/core/reflection.h"
#include "platform/core/world.h"
#include "tests/support/temp_dir.h"
#include "xvfb_display.h"

namespace {

namespace fs = std::filesystem;

// The font the game ships, given as a file of the machine's.
const std::string kFont = std::string(TUGDOLL_CONTENT_DIR) + "/" + td::kContentFont;

struct Rgb {
  int r, g, b;
};

const Rgb kSky{143, 212, 255};

// Where a point of a tiled sprite lands on the reference screen: (u, v) in tiles from the quad's top left
// corner as drawn (before mirroring), the quad turned about its centre.
td::Vec2 onScreen(const td::DrawCommand& c, float u, float v) {
  const float s = u / (c.u1 - c.u0), t = v / (c.v1 - c.v0);
  const float lx = (s - 0.5f) * c.size.x, ly = (t - 0.5f) * c.size.y;
  const float rad = c.angle * td::kDeg2Rad, cs = std::cos(rad), sn = std::sin(rad);
  return {c.center.x + lx * cs + ly * sn, c.center.y - lx * sn + ly * cs};
}

// The colour of the quarters image at a point of one tile (x, y in 0..1 from its top left).
Rgb quarter(float x, float y) {
  if (y < 0.5f) return x < 0.5f ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
  return x < 0.5f ? Rgb{0, 0, 255} : Rgb{255, 255, 0};
}

class SdlDrawingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new desktoptest::XvfbDisplay(1280, 720);
    if (!display_->ok()) return;
    setenv("DISPLAY", display_->name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
#ifdef __SANITIZE_ADDRESS__
    // The GL drivers of a virtual display leak at exit, which would hide our own leaks: draw in software.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
#endif
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  void SetUp() override {
    if (!display_->ok()) GTEST_SKIP() << "no Xvfb";
    fs::create_directories(content_ / "sprites");
    // A plain square with no outline, white, so that tints show as they are.
    std::ofstream(content_ / "sprites/white.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
           R"(<rect width="64" height="64" fill="#ffffff"/></svg>)";
    // Quarters: red top left, green top right, blue bottom left, yellow bottom right, to see where each
    // tile and each part of a tile lands.
    std::ofstream(content_ / "sprites/quarters.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
           R"(<rect width="32" height="32" fill="#ff0000"/><rect x="32" width="32" height="32" fill="#00ff00"/>)"
           R"(<rect y="32" width="32" height="32" fill="#0000ff"/>)"
           R"(<rect x="32" y="32" width="32" height="32" fill="#ffff00"/></svg>)";
    // Opaque red edge to edge, in shapes whose drawn sizes do not keep their proportions once rounded.
    std::ofstream(content_ / "sprites/red_wide.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="310" height="100" viewBox="0 0 310 100">)"
           R"(<rect width="310" height="100" fill="#ff0000"/></svg>)";
    std::ofstream(content_ / "sprites/red_tall.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="310" viewBox="0 0 100 310">)"
           R"(<rect width="100" height="310" fill="#ff0000"/></svg>)";
    // Left half red, right half green, to see flips, sub-rects and tiling.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect left{0, 0, 16, 16}, right{16, 0, 16, 16};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 255, 0, 255));
    IMG_SavePNG(s, (content_ / "sprites/halves.png").c_str());
    SDL_FreeSurface(s);

    td::WindowOptions w;
    w.width = 960;  // 4:3, so the 16:9 view has bars above and below: scale 0.5, view from y = 90
    w.height = 720;
    w.software = software_;
    window_ = std::make_unique<td::SdlWindow>(w, [this](std::string_view l) { log_.emplace_back(l); });
    files_ = std::make_unique<td::FolderContent>(content_.path());
    renderer_ = std::make_unique<td::DrawListRenderer>(
        window_->renderer(), *files_,
        td::FontSet::load(td::FolderContent(TUGDOLL_CONTENT_DIR), td::kContentFont, kFont),
        [this](std::string_view l) { log_.emplace_back(l); });
  }
  void TearDown() override {
    renderer_.reset();
    window_.reset();
  }

  // Draws the list and reads the output back.
  void draw(const td::DrawList& list) {
    renderer_->draw(list);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(window_->renderer(), &w, &h);
    width_ = w;
    pixels_.assign(static_cast<size_t>(w * h * 3), 0);
    ASSERT_EQ(
        SDL_RenderReadPixels(window_->renderer(), nullptr, SDL_PIXELFORMAT_RGB24, pixels_.data(), w * 3), 0)
        << SDL_GetError();
    SDL_RenderPresent(window_->renderer());
  }
  Rgb at(int x, int y) const {
    const size_t i = static_cast<size_t>((y * width_ + x) * 3);
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  // The output pixel of a reference-screen point (scale 0.5, 90 pixels of bar on top).
  Rgb ref(float x, float y) const {
    return at(static_cast<int>(x / 2), static_cast<int>(90 + y / 2));
  }
  static bool near(Rgb a, Rgb b, int tol = 24) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
  }

  static td::DrawCommand clear(td::Color c) {
    td::DrawCommand d;
    d.kind = td::DrawCommand::Kind::Clear;
    d.color = c;
    return d;
  }
  static td::DrawCommand sprite(const char* image, td::Vec2 center, td::Vec2 size) {
    td::DrawCommand d;
    d.kind = td::DrawCommand::Kind::Sprite;
    d.image = image;
    d.center = center;
    d.size = size;
    return d;
  }

  // Red at (900, 750) to blue at (1300, 750), 40 pixels thick.
  static td::DrawCommand gradientLine() {
    td::DrawCommand line;
    line.kind = td::DrawCommand::Kind::Line;
    line.a = {900, 750};
    line.b = {1300, 750};
    line.width = 40;
    line.color = {1, 0, 0, 1};
    line.color2 = {0, 0, 1, 1};
    return line;
  }

  // Tiled areas, as the ground is drawn: every tile in its place, the part of a tile at the far edges,
  // also when the area reaches far past the screen, turned or mirrored.
  void drawsEveryTile() {
    struct Case {
      const char* what;
      td::Vec2 tiles;
      float tilePx;
      td::Vec2 center;
      float angle;
      bool flipX;
    };
    const Case cases[] = {
        {"22.5 x 7.5 tiles", {22.5f, 7.5f}, 80, {960, 540}, 0, false},
        {"wider than the screen", {22, 7.5f}, 100, {960, 700}, 0, false},
        {"far more tiles than show", {300, 2}, 40, {960, 300}, 0, false},
        {"half a turn", {22.5f, 7.5f}, 80, {960, 540}, 180, false},
        {"a quarter turn", {22.5f, 7.5f}, 80, {960, 540}, 90, false},
        {"mirrored", {22.5f, 7.5f}, 80, {960, 540}, 0, true},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      td::DrawList list;
      list.commands.push_back(clear({0.56f, 0.83f, 1.0f, 1}));
      td::DrawCommand c = sprite("sprites/quarters.svg", k.center, k.tiles * k.tilePx);
      c.u1 = k.tiles.x;
      c.v1 = k.tiles.y;
      c.angle = k.angle;
      c.flipX = k.flipX;
      list.commands.push_back(c);
      auto shown = [](td::Vec2 p) { return p.x > 4 && p.x < 1916 && p.y > 4 && p.y < 1076; };
      for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        draw(list);
        int checked = 0, wrong = 0;
        // The middle of each quarter of each tile, in image coordinates (tiles from the image's top left).
        for (float v = 0.25f; v < k.tiles.y; v += 0.5f)
          for (float u = 0.25f; u < k.tiles.x; u += 0.5f) {
            const td::Vec2 p = onScreen(c, k.flipX ? k.tiles.x - u : u, v);
            if (!shown(p)) continue;
            ++checked;
            const Rgb want = quarter(u - std::floor(u), v - std::floor(v)), got = ref(p.x, p.y);
            if (!near(got, want) && wrong++ < 3)
              ADD_FAILURE() << "tile part (" << u << ", " << v << ") at (" << p.x << ", " << p.y
                            << "): " << got.r << " " << got.g << " " << got.b;
          }
        EXPECT_GT(checked, 40);
        EXPECT_EQ(wrong, 0);
        // Past the partial tiles the area ends.
        for (td::Vec2 past : {td::Vec2{k.tiles.x + 0.2f, 0.25f}, td::Vec2{0.25f, k.tiles.y + 0.2f}}) {
          const td::Vec2 p = onScreen(c, k.flipX ? k.tiles.x - past.x : past.x, past.y);
          if (shown(p)) {
            EXPECT_TRUE(near(ref(p.x, p.y), kSky)) << p.x << ", " << p.y;
          }
        }
      }
    }
    EXPECT_TRUE(log_.empty()) << log_.front();
  }

  // Neighbouring tiles leave no gap where a tile's drawn size, rounded to whole pixels, no longer has the
  // image's proportions.
  void tilesMeetWithoutGaps() {
    struct Case {
      const char* image;
      td::Vec2 tileRef;
    };
    // 100 x 32.6 output pixels for a 310 x 100 image, and the same standing.
    for (const Case& k :
         {Case{"sprites/red_wide.svg", {200, 65.2f}}, Case{"sprites/red_tall.svg", {65.2f, 200}}}) {
      SCOPED_TRACE(k.image);
      td::DrawList list;
      list.commands.push_back(clear({0, 0, 1, 1}));
      td::DrawCommand c = sprite(k.image, {960, 540}, k.tileRef * 3);
      c.u1 = c.v1 = 3;
      list.commands.push_back(c);
      draw(list);
      // Output pixels: the centre at (480, 360), half the size in from there, a pixel clear of the outer
      // edge.
      const int hw = static_cast<int>(c.size.x / 4) - 2, hh = static_cast<int>(c.size.y / 4) - 2;
      int wrong = 0;
      for (int y = 360 - hh; y <= 360 + hh; ++y)
        for (int x = 480 - hw; x <= 480 + hw; ++x)
          if (!near(at(x, y), {255, 0, 0}, 12) && wrong++ < 3)
            ADD_FAILURE() << "output pixel (" << x << ", " << y << "): " << at(x, y).r << " " << at(x, y).g
                          << " " << at(x, y).b;
      EXPECT_EQ(wrong, 0);
    }
  }

  // An image drawn larger than textures may be is rasterised smaller and scaled up, never left out.
  void fitsTheTextureLimit() {
    renderer_->images().setMaxSide(128);
    td::DrawCommand simple = sprite("sprites/quarters.svg", {500, 500}, {800, 600});
    td::DrawCommand tiled = sprite("sprites/quarters.svg", {1400, 500}, {800, 400});
    tiled.u1 = 2;
    td::DrawList list;
    list.commands.push_back(clear({0.56f, 0.83f, 1.0f, 1}));
    list.commands.push_back(simple);
    list.commands.push_back(tiled);
    draw(list);
    for (const td::DrawCommand* c : {&simple, &tiled})
      for (float v : {0.25f, 0.75f})
        for (float u = 0.25f; u < c->u1; u += 0.5f) {
          const td::Vec2 p = onScreen(*c, u, v);
          EXPECT_TRUE(near(ref(p.x, p.y), quarter(u - std::floor(u), v))) << p.x << ", " << p.y;
        }
    const td::ImageCache::Image img = renderer_->images().image("sprites/quarters.svg", {400, 300});
    EXPECT_EQ(img.width, 128);
    EXPECT_EQ(img.height, 96);
    EXPECT_TRUE(log_.empty()) << log_.front();
  }

  // The pieces of a sliced image: parts of one image, stretched differently, drawn from one raster of
  // the size the whole image shows at.
  void slicedPiecesShareOneRaster() {
    td::DrawList list;
    list.commands.push_back(clear({0.56f, 0.83f, 1.0f, 1}));
    const float x[4] = {600, 640, 1240, 1280};
    const float u[4] = {0, 0.25f, 0.75f, 1};
    for (int i = 0; i < 3; ++i) {
      td::DrawCommand c =
          sprite("sprites/quarters.svg", {(x[i] + x[i + 1]) / 2, 500}, {x[i + 1] - x[i], 160});
      c.u0 = u[i];
      c.u1 = u[i + 1];
      c.imagePixels = {160, 160};
      list.commands.push_back(c);
    }
    renderer_->images().image("sprites/quarters.svg", {64, 64});  // read (at its own size) beforehand
    const size_t before = renderer_->images().loads();
    draw(list);
    EXPECT_EQ(renderer_->images().loads(), before + 1);
    const std::pair<td::Vec2, Rgb> expect[] = {
        {{620, 460}, {255, 0, 0}},   {{620, 540}, {0, 0, 255}},   // left piece: the left quarter
        {{900, 460}, {255, 0, 0}},   {{980, 460}, {0, 255, 0}},   // middle: the middle half, stretched
        {{980, 540}, {255, 255, 0}}, {{1260, 460}, {0, 255, 0}},  // right piece
        {{590, 500}, kSky},          {{1290, 500}, kSky}};
    for (auto [at, want] : expect) EXPECT_TRUE(near(ref(at.x, at.y), want)) << at.x << ", " << at.y;
  }

  static inline desktoptest::XvfbDisplay* display_ = nullptr;
  bool software_ = false;
  testsupport::TempDir content_{"draw"};
  std::unique_ptr<td::FolderContent> files_;
  std::vector<std::string> log_;
  std::unique_ptr<td::SdlWindow> window_;
  std::unique_ptr<td::DrawListRenderer> renderer_;
  std::vector<unsigned char> pixels_;
  int width_ = 0;
};

TEST_F(SdlDrawingTest, DrawsEveryCommandKindInItsPlace) {
  td::DrawList list;
  list.commands.push_back(clear({0.56f, 0.83f, 1.0f, 1}));
  auto red = sprite("sprites/white.svg", {400, 300}, {200, 200});
  red.color = {0.9f, 0.1f, 0.1f, 1};
  list.commands.push_back(red);
  auto diamond = sprite("sprites/white.svg", {1000, 300}, {200, 200});
  diamond.color = {0, 0, 1, 1};
  diamond.angle = 45;
  list.commands.push_back(diamond);
  auto flipped = sprite("sprites/halves.png", {1500, 300}, {300, 200});
  flipped.flipX = true;
  list.commands.push_back(flipped);
  auto tiled = sprite("sprites/halves.png", {600, 1000}, {800, 100});
  tiled.u1 = 2;
  list.commands.push_back(tiled);
  td::DrawCommand rect;
  rect.kind = td::DrawCommand::Kind::Rect;
  rect.center = {400, 750};
  rect.size = {300, 100};
  rect.color = {1, 0.96f, 0.2f, 1};
  list.commands.push_back(rect);
  list.commands.push_back(gradientLine());
  td::DrawCommand text;
  text.kind = td::DrawCommand::Kind::Text;
  text.text = "HELLO";
  text.a = {1400, 600};
  text.size1 = 120;
  text.color = {0, 0, 0, 1};
  list.commands.push_back(text);
  td::DrawCommand quarter = rect;
  quarter.center = {1700, 950};
  quarter.size = {200, 200};
  quarter.color = {1, 0, 1, 1};
  quarter.radial = 0.25f;
  list.commands.push_back(quarter);
  draw(list);

  EXPECT_TRUE(near(at(480, 40), {0, 0, 0}, 2));     // bar above
  EXPECT_TRUE(near(at(480, 680), {0, 0, 0}, 2));    // bar below
  EXPECT_TRUE(near(ref(960, 500), kSky));           // the cleared view
  EXPECT_TRUE(near(ref(400, 300), {230, 26, 26}));  // tinted sprite
  EXPECT_TRUE(near(ref(310, 210), {230, 26, 26}));
  EXPECT_TRUE(near(ref(280, 300), kSky));          // just outside it
  EXPECT_TRUE(near(ref(1000, 300), {0, 0, 255}));  // the diamond's centre
  EXPECT_TRUE(near(ref(1000, 170), {0, 0, 255}));  // its top point reaches past the square's edge
  EXPECT_TRUE(near(ref(910, 210), kSky));          // the square's corner is empty when turned
  EXPECT_TRUE(near(ref(1400, 300), {0, 255, 0}));  // flipped: green on the left
  EXPECT_TRUE(near(ref(1600, 300), {255, 0, 0}));
  for (int i = 0; i < 4; ++i)  // tiled twice: red, green, red, green
    EXPECT_TRUE(near(ref(static_cast<float>(250 + 200 * i), 1000), i % 2 ? Rgb{0, 255, 0} : Rgb{255, 0, 0}))
        << i;
  EXPECT_TRUE(near(ref(400, 750), {255, 245, 51}));  // rect
  const Rgb lineLeft = ref(920, 750), lineRight = ref(1280, 750);
  EXPECT_GT(lineLeft.r, 200);
  EXPECT_LT(lineLeft.b, 60);
  EXPECT_GT(lineRight.b, 200);
  EXPECT_LT(lineRight.r, 60);
  EXPECT_TRUE(near(ref(1100, 790), kSky));  // 20 px below the line's middle
  int dark = 0;                             // text: dark strokes inside the run's box
  for (int y = 600; y < 720; y += 2)
    for (int x = 1400; x < 1750; x += 2) dark += ref(static_cast<float>(x), static_cast<float>(y)).r < 60;
  EXPECT_GT(dark, 100);
  EXPECT_TRUE(near(ref(1750, 900), {255, 0, 255}));  // radial quarter: top right only
  EXPECT_TRUE(near(ref(1650, 1000), kSky));
  EXPECT_TRUE(near(ref(1650, 900), kSky));
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(SdlDrawingTest, VectorImagesRasteriseOnceForEachSizeTheyShowAndMissingOnesAreLoggedOnce) {
  td::DrawList list;
  list.commands.push_back(clear({0, 0, 0, 1}));
  list.commands.push_back(sprite("sprites/white.svg", {960, 540}, {200, 200}));
  draw(list);
  const size_t first = renderer_->images().loads();
  draw(list);
  list.commands[1].center = {900, 500};  // moving needs no new one
  draw(list);
  EXPECT_EQ(renderer_->images().loads(), first);
  list.commands[1].size = {800, 800};
  draw(list);
  EXPECT_EQ(renderer_->images().loads(), first + 1);
  EXPECT_TRUE(near(ref(960, 540), {255, 255, 255}, 2));
  // 400 x 400 output pixels: drawn from a texture of exactly that size.
  const td::ImageCache::Image img = renderer_->images().image("sprites/white.svg", {400, 400});
  EXPECT_EQ(img.width, 400);
  EXPECT_EQ(img.height, 400);

  list.commands.push_back(sprite("sprites/missing.svg", {100, 100}, {50, 50}));
  draw(list);
  draw(list);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].rfind("Image sprites/missing.svg: ", 0), 0u) << log_[0];
}

TEST_F(SdlDrawingTest, AVectorImageIsOnlyRasterisedAtTheSizesItShowsAndTheFirstOneComesAtOnce) {
  std::ofstream(content_ / "sprites/garbled.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=";
  td::DrawList list;
  list.commands.push_back(clear({0, 0, 0, 1}));
  list.commands.push_back(sprite("sprites/white.svg", {960, 540}, {200, 200}));
  draw(list);
  // One raster, of the drawn size: none of the file's own 64 x 64.
  EXPECT_EQ(renderer_->images().loads(), 1u);
  EXPECT_EQ(renderer_->images().textureCount(), 1u);

  // Unused long enough, it goes; drawn again after others took the frame's budget, it still shows at
  // once, since nothing of it is left to stand in.
  for (int i = 0; i < 240; ++i) renderer_->images().endFrame();
  EXPECT_EQ(renderer_->images().textureCount(), 0u);
  td::DrawList busy;
  busy.commands.push_back(clear({0, 0, 0, 1}));
  for (int i = 0; i < 24; ++i)
    busy.commands.push_back(
        sprite("sprites/quarters.svg", {960, 540}, {1000.0f + 8 * static_cast<float>(i), 900}));
  busy.commands.push_back(sprite("sprites/white.svg", {960, 540}, {200, 200}));
  draw(busy);
  EXPECT_TRUE(near(ref(960, 540), {255, 255, 255}, 2));

  list.commands.push_back(sprite("sprites/garbled.svg", {100, 100}, {50, 50}));
  draw(list);
  draw(list);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].rfind("Image sprites/garbled.svg: ", 0), 0u) << log_[0];
}

TEST_F(SdlDrawingTest, ImagesOnlyTheSceneBeforeDrewAreFreedWhenAnotherSceneShows) {
  td::DrawList before, after;
  before.commands.push_back(clear({0, 0, 0, 1}));
  before.commands.push_back(sprite("sprites/white.svg", {500, 540}, {200, 200}));
  before.commands.push_back(sprite("sprites/quarters.svg", {1400, 540}, {300, 300}));
  before.commands.push_back(sprite("sprites/halves.png", {960, 200}, {64, 32}));
  after.commands.push_back(clear({0, 0, 0, 1}));
  after.commands.push_back(sprite("sprites/quarters.svg", {1400, 540}, {300, 300}));
  draw(before);
  ASSERT_EQ(renderer_->images().textureCount(), 3u);

  // Only what both draw stays, with no new raster; a bitmap's own size stays as well.
  renderer_->images().sceneChanged();
  const size_t loads = renderer_->images().loads();
  draw(after);
  EXPECT_EQ(renderer_->images().loads(), loads);
  EXPECT_EQ(renderer_->images().textureCount(), 2u);
  EXPECT_TRUE(near(ref(1400 - 75, 540 - 75), {255, 0, 0}, 2));

  // Freed before the new scene's first raster, so that the two are never held at once.
  draw(before);
  EXPECT_EQ(renderer_->images().loads(), loads + 1);  // white, again
  td::ImageCache& images = renderer_->images();
  images.sceneChanged();
  images.beginFrame();
  EXPECT_TRUE(images.image("sprites/quarters.svg", {150, 150}));  // 300 x 300 on the reference screen
  EXPECT_EQ(images.textureCount(), 3u);
  EXPECT_TRUE(images.image("sprites/red_wide.svg", {155, 50}));
  EXPECT_EQ(images.textureCount(), 3u);  // quarters, red_wide, the bitmap
  images.endFrame();
  EXPECT_EQ(images.textureCount(), 3u);
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(SdlDrawingTest, AfterTheRendererLostItsTexturesTheyAreMadeAgainAsTheyAreDrawn) {
  td::DrawList list;
  list.commands.push_back(clear({0, 0, 0, 1}));
  list.commands.push_back(sprite("sprites/white.svg", {960, 540}, {200, 200}));
  td::DrawCommand label;
  label.kind = td::DrawCommand::Kind::Text;
  label.text = "LOST";
  label.a = {200, 200};
  label.size1 = 60;
  label.color = {1, 1, 1, 1};
  list.commands.push_back(label);
  draw(list);
  ASSERT_GT(renderer_->images().textureCount(), 0u);
  ASSERT_GT(renderer_->texts().runCount(), 0u);
  const size_t loads = renderer_->images().loads();
  renderer_->images().dropTextures();
  renderer_->texts().dropTextures();
  EXPECT_EQ(renderer_->images().textureCount(), 0u);
  EXPECT_EQ(renderer_->texts().runCount(), 0u);
  draw(list);
  EXPECT_GT(renderer_->images().loads(), loads);
  EXPECT_TRUE(near(ref(960, 540), {255, 255, 255}, 2));
  EXPECT_GT(renderer_->texts().runCount(), 0u);
}

TEST_F(SdlDrawingTest, TiledAreasDrawEveryTileAndThePartOfOneAtTheEdge) {
  drawsEveryTile();
}
TEST_F(SdlDrawingTest, TilesMeetWithoutGapsWhereTheirSizeRounds) {
  tilesMeetWithoutGaps();
}
TEST_F(SdlDrawingTest, ImagesLargerThanTheTextureLimitDrawScaledUp) {
  fitsTheTextureLimit();
}
TEST_F(SdlDrawingTest, SlicedPiecesShareOneRaster) {
  slicedPiecesShareOneRaster();
}

TEST_F(SdlDrawingTest, ManyNewSizesInOneFrameAreSpreadOverFramesAndStillDrawn) {
  td::DrawList list;
  list.commands.push_back(clear({0, 0, 0, 1}));
  const size_t before = renderer_->images().loads();
  for (int i = 0; i < 40; ++i)
    list.commands.push_back(
        sprite("sprites/white.svg", {960, 540}, {1200.0f + static_cast<float>(i) * 4, 1000}));
  draw(list);
  const size_t afterOne = renderer_->images().loads() - before;
  EXPECT_LT(afterOne, 40u);  // a time budget, not a stall
  EXPECT_GE(afterOne, 2u);
  EXPECT_TRUE(near(ref(960, 540), {255, 255, 255}, 2));  // stand-ins drew meanwhile
  for (int f = 0; f < 100 && renderer_->images().loads() - before < 41; ++f) draw(list);
  EXPECT_GE(renderer_->images().loads() - before, 40u);
}

TEST_F(SdlDrawingTest, TextMeasuresWithTheFontThatDraws) {
  auto metrics = renderer_->makeTextMetrics();
  const float w = metrics->width("HELLO", 120);
  EXPECT_GT(w, 200);
  EXPECT_LT(w, 600);
  EXPECT_NEAR(metrics->width("HELLO", 240), 2 * w, w * 0.05);
  EXPECT_GT(metrics->width("WWW", 50), metrics->width("iii", 50));
  EXPECT_FLOAT_EQ(metrics->width("", 50), 0);
  // Measures outlive the window: layout may keep them.
  renderer_.reset();
  window_.reset();
  EXPECT_GT(metrics->width("HELLO", 120), 0);
}

// Asks the window to close, as its close button does, after a few frames; counts the quit handlers.
class Closer : public td::Behaviour {
  TD_COMPONENT(Closer)
 public:
  int frames = 0;
  static inline int quits = 0;
  void onFrame() override {
    if (++frames == 3) {
      SDL_Event e{};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
    }
  }
  void onAppQuit() override { ++quits; }
};
void Closer::reflect(td::Reflect<Closer>&) {}
TD_DEFINE_COMPONENT(Closer)

TEST_F(SdlDrawingTest, ClosingTheWindowQuitsThroughTheWorldOnce) {
  renderer_.reset();
  window_.reset();
  td::World world(td::World::Options{content_.path().string()});
  world.types().add<Closer>();
  world.loadSceneFromJson(
      nlohmann::json::parse(R"({"objects": [{"name": "A", "components": [{"type": "Closer"}]}]})"), "Test",
      0);
  td::SdlGameOptions o;
  o.window.width = 320;
  o.window.height = 180;
  o.fontFile = kFont;
  o.audio = false;
  o.fixedDt = 1.0 / 60;
  td::DrawList list;
  list.commands.push_back(clear({1, 0, 0, 1}));
  int drawn = 0;
  Closer::quits = 0;
  const td::SdlGameResult r = td::SdlGame::run(world, o, [&](td::World&) {
    ++drawn;
    return &list;
  });
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.frames, 3);  // the close arrives before the fourth frame
  EXPECT_EQ(drawn, 3);
  EXPECT_EQ(Closer::quits, 1);
  EXPECT_TRUE(world.quitRequested());
}

class SoftwareDrawingTest : public SdlDrawingTest {
 protected:
  SoftwareDrawingTest() { software_ = true; }
};

TEST_F(SoftwareDrawingTest, TheSoftwareRendererDrawsTheSame) {
  ASSERT_TRUE(window_->softwareRenderer());
  td::DrawList list;
  list.commands.push_back(clear({0.56f, 0.83f, 1.0f, 1}));
  auto red = sprite("sprites/white.svg", {400, 300}, {200, 200});
  red.color = {0.9f, 0.1f, 0.1f, 1};
  red.angle = 30;
  list.commands.push_back(red);
  auto flipped = sprite("sprites/halves.png", {1500, 300}, {300, 200});
  flipped.flipX = true;
  list.commands.push_back(flipped);
  list.commands.push_back(gradientLine());
  // The first frame fills the turned square's triangles; from the second on a turned texture is copied.
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    draw(list);
    EXPECT_TRUE(near(at(480, 40), {0, 0, 0}, 2));
    EXPECT_TRUE(near(ref(960, 500), kSky));
    EXPECT_TRUE(near(ref(400, 300), {230, 26, 26}));
    EXPECT_TRUE(near(ref(430, 180), {230, 26, 26}));  // turned 30°: the top corner reaches up here
    EXPECT_TRUE(near(ref(310, 210), kSky));           // and this corner of the upright square is empty
    EXPECT_TRUE(near(ref(1400, 300), {0, 255, 0}));
    EXPECT_TRUE(near(ref(1600, 300), {255, 0, 0}));
    EXPECT_GT(ref(920, 750).r, 200);
    EXPECT_GT(ref(1280, 750).b, 200);
  }
}

TEST_F(SoftwareDrawingTest, SpritesWhoseEdgesRoundOutwardsRasteriseAtTheDrawnSizeAndStaySharp) {
  // 21.3 output pixels wide from x = 39.35: the edges round to 39 and 61, so 22 pixels show where the
  // size alone rounds to 21. Scaled 21 to 22, the quarters would smear into each other at the middle.
  td::DrawList list;
  list.commands.push_back(clear({0.56f, 0.83f, 1.0f, 1}));
  list.commands.push_back(sprite("sprites/quarters.svg", {100, 300}, {42.6f, 42.6f}));
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    draw(list);
    EXPECT_TRUE(near(at(39, 229), {255, 0, 0}, 0));
    EXPECT_TRUE(near(at(49, 239), {255, 0, 0}, 0));
    EXPECT_TRUE(near(at(50, 239), {0, 255, 0}, 0));
    EXPECT_TRUE(near(at(60, 229), {0, 255, 0}, 0));
    EXPECT_TRUE(near(at(49, 240), {0, 0, 255}, 0));
    EXPECT_TRUE(near(at(50, 240), {255, 255, 0}, 0));
    EXPECT_TRUE(near(at(60, 250), {255, 255, 0}, 0));
    EXPECT_TRUE(near(at(61, 240), kSky, 2));
    EXPECT_TRUE(near(at(38, 240), kSky, 2));
  }
  const size_t before = renderer_->images().loads();
  renderer_->images().image("sprites/quarters.svg", {22, 22});
  EXPECT_EQ(renderer_->images().loads(), before);
}

TEST_F(SoftwareDrawingTest, AMirroredImageStandsInForItsNewSizesWhileTheFrameHasNoTimeForThem) {
  td::DrawCommand mirrored = sprite("sprites/quarters.svg", {1400, 600}, {400, 400});
  mirrored.flipX = true;
  td::DrawList list;
  list.commands.push_back(clear({0, 0, 0, 1}));
  list.commands.push_back(mirrored);
  draw(list);
  EXPECT_TRUE(near(ref(1300, 500), {0, 255, 0}, 2));  // green top left: mirrored

  // Many new sizes of another image spend the frame's budget before the mirrored one grows.
  td::DrawList busy;
  busy.commands.push_back(clear({0, 0, 0, 1}));
  for (int i = 0; i < 24; ++i)
    busy.commands.push_back(
        sprite("sprites/white.svg", {960, 540}, {1200.0f + static_cast<float>(i) * 8, 1000}));
  mirrored.size = {600, 600};
  busy.commands.push_back(mirrored);
  const size_t before = renderer_->images().loads();
  draw(busy);
  ASSERT_LT(renderer_->images().loads() - before, 25u);  // a budget, not a stall
  EXPECT_TRUE(near(ref(1200, 400), {0, 255, 0}, 2));
  EXPECT_TRUE(near(ref(1600, 400), {255, 0, 0}, 2));
}

TEST_F(SoftwareDrawingTest, TilesAPixelOffTheirRasterSizeCopyItsPixelsWithoutBlending) {
  // Tiles 20.5 output pixels apart from a 20-pixel raster: their edges round to 20 and 21 pixels in
  // turn. Every output pixel is one of the image's colours (over the sky where see-through), never a
  // mix of two neighbouring texels, also where the area reaches past the window.
  struct Case {
    const char* what;
    float alpha;
    td::Vec2 center;
  };
  const Case cases[] = {{"opaque", 1, {960, 540}},
                        {"see-through", 0.5f, {960, 540}},
                        {"past the window's edges", 1, {1880, 1040}},
                        {"see-through past the edges", 0.5f, {40, 40}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    td::DrawList list;
    list.commands.push_back(clear({0.56f, 0.83f, 1.0f, 1}));
    td::DrawCommand c = sprite("sprites/quarters.svg", k.center, {41 * 6, 41 * 4});
    c.u1 = 6;
    c.v1 = 4;
    c.imagePixels = {40, 40};
    c.color.a = k.alpha;
    list.commands.push_back(c);
    std::vector<Rgb> colours;
    for (Rgb q : {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255}, Rgb{255, 255, 0}}) {
      auto mix = [&](int a, int b) {
        return static_cast<int>(
            std::lround(static_cast<float>(a) * k.alpha + static_cast<float>(b) * (1 - k.alpha)));
      };
      colours.push_back({mix(q.r, kSky.r), mix(q.g, kSky.g), mix(q.b, kSky.b)});
    }
    // Output pixels: 123 x 82 about the centre, a pixel clear of the outer edge, within the view.
    const int cx = static_cast<int>(k.center.x / 2), cy = static_cast<int>(90 + k.center.y / 2);
    const int x0 = std::max(cx - 60, 0), x1 = std::min(cx + 60, 959);
    const int y0 = std::max(cy - 40, 90), y1 = std::min(cy + 40, 629);
    for (int frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE(frame);
      draw(list);
      int mixed = 0;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          bool pure = false;
          for (const Rgb& want : colours) pure = pure || near(at(x, y), want, 2);
          if (!pure && mixed++ < 3)
            ADD_FAILURE() << "output pixel (" << x << ", " << y << "): " << at(x, y).r << " " << at(x, y).g
                          << " " << at(x, y).b;
        }
      EXPECT_EQ(mixed, 0);
    }
  }
}

TEST_F(SoftwareDrawingTest, LargeSeeThroughImagesDrawTheSamePixelsAsSdlBlendingThemWhole) {
  // 600 x 400: nothing in the top quarter, then a band fading in from the left, then opaque colours
  // that change with every pixel, with a hole and one see-through pixel inside. Drawn at its own size,
  // in parts (opaque ones unblended, empty ones left out), it must land as SDL blends the whole image.
  constexpr int kW = 600, kH = 400;
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> image(
      SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Uint8 a = 255;
      if (y < 200) a = y < 100 ? Uint8{0} : static_cast<Uint8>(x * 255 / (kW - 1));
      if ((x >= 300 && x < 364 && y >= 250 && y < 290) || (x == 500 && y == 350)) a = x == 500 ? 200 : 0;
      static_cast<Uint32*>(image->pixels)[y * image->pitch / 4 + x] = SDL_MapRGBA(
          image->format, static_cast<Uint8>(x), static_cast<Uint8>(y), 255 - static_cast<Uint8>(x), a);
    }
  ASSERT_EQ(IMG_SavePNG(image.get(), (content_ / "sprites/layer.png").c_str()), 0);
  struct Case {
    const char* what;
    td::Vec2 center;  // on the reference screen, twice the output's pixels
    bool flipX;
  };
  for (const Case& k : {Case{"in the view", {960, 540}, false}, Case{"past its left edge", {400, 640}, false},
                        Case{"mirrored", {960, 540}, true}}) {
    SCOPED_TRACE(k.what);
    // What SDL makes of the whole image over the sky, mirrored as asked.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> want(
        SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888), SDL_FreeSurface);
    SDL_FillRect(want.get(), nullptr, SDL_MapRGB(want->format, 143, 212, 255));  // the sky
    SDL_SetSurfaceBlendMode(image.get(), SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(image.get(), nullptr, want.get(), nullptr);
    td::DrawList list;
    list.commands.push_back(clear({0.56f, 0.83f, 1.0f, 1}));
    td::DrawCommand c = sprite("sprites/layer.png", k.center, {kW * 2, kH * 2});
    c.flipX = k.flipX;
    list.commands.push_back(c);
    const int left = static_cast<int>(k.center.x / 2) - kW / 2,
              top = 90 + static_cast<int>(k.center.y / 2) - kH / 2;
    for (int frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE(frame);
      draw(list);
      int wrong = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const int ox = left + x, oy = top + y;
          if (ox < 0 || ox >= 960 || oy < 90 || oy >= 630) continue;
          Uint8 r, g, b;
          SDL_GetRGB(static_cast<Uint32*>(want->pixels)[y * want->pitch / 4 + (k.flipX ? kW - 1 - x : x)],
                     want->format, &r, &g, &b);
          if (!near(at(ox, oy), {r, g, b}, 2) && wrong++ < 3)
            ADD_FAILURE() << "image pixel (" << x << ", " << y << "): " << at(ox, oy).r << " " << at(ox, oy).g
                          << " " << at(ox, oy).b << ", SDL blends " << int{r} << " " << int{g} << " "
                          << int{b};
        }
      EXPECT_EQ(wrong, 0);
    }
  }
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(SoftwareDrawingTest, TheClearingShowsWhereverTheSpriteAfterItLetsItThrough) {
  // Red on the left half, nothing on the right.
  std::ofstream(content_ / "sprites/half.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="36" viewBox="0 0 64 36">)"
         R"(<rect width="32" height="36" fill="#ff0000"/></svg>)";
  const Rgb red{255, 0, 0}, blue{0, 0, 255}, mix{128, 0, 128};
  struct Case {
    const char* what;
    const char* image;
    td::Vec2 size;
    float alpha;
    bool clippedToTheLeft;
    Rgb left, right;  // at (480, 540) and (1440, 540)
  };
  const Case cases[] = {
      {"opaque over the whole view", "sprites/red_wide.svg", {2000, 1200}, 1, false, red, red},
      {"the same faded", "sprites/red_wide.svg", {2000, 1200}, 0.5f, false, mix, mix},
      {"opaque over the left half", "sprites/red_wide.svg", {960, 1200}, 1, false, red, blue},
      {"over the whole view, see-through on the right",
       "sprites/half.svg",
       {1920, 1080},
       1,
       false,
       red,
       blue},
      {"opaque, clipped to the left half", "sprites/red_wide.svg", {2000, 1200}, 1, true, red, blue},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Green before, which must not show through.
    td::DrawList before;
    before.commands.push_back(clear({0, 1, 0, 1}));
    draw(before);
    td::DrawList list;
    list.commands.push_back(clear({0, 0, 1, 1}));
    const float x = k.size.x < 1920 ? k.size.x / 2 : 960;
    td::DrawCommand c = sprite(k.image, {x, 540}, k.size);
    c.color.a = k.alpha;
    c.clipped = k.clippedToTheLeft;
    c.clipMin = {0, 0};
    c.clipMax = {960, 1080};
    list.commands.push_back(c);
    for (int frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE(frame);
      draw(list);
      for (float y : {20.0f, 540.0f, 1060.0f}) {
        EXPECT_TRUE(near(ref(480, y), k.left, 4))
            << y << ": " << ref(480, y).r << " " << ref(480, y).g << " " << ref(480, y).b;
        EXPECT_TRUE(near(ref(1440, y), k.right, 4))
            << y << ": " << ref(1440, y).r << " " << ref(1440, y).g << " " << ref(1440, y).b;
      }
    }
  }
  {
    SCOPED_TRACE("opaque over all but a band at the bottom: only the band is cleared");
    td::DrawList before;
    before.commands.push_back(clear({0, 1, 0, 1}));
    draw(before);
    td::DrawList list;
    list.commands.push_back(clear({0, 0, 1, 1}));
    list.commands.push_back(sprite("sprites/red_wide.svg", {960, 450}, {2000, 1000}));
    draw(list);
    struct Band {
      float y;
      Rgb want;
    };
    for (Band b : {Band{20, red}, Band{900, red}, Band{980, blue}, Band{1070, blue}})
      for (float x : {10.0f, 960.0f, 1910.0f}) EXPECT_TRUE(near(ref(x, b.y), b.want, 4)) << x << ", " << b.y;
  }
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(SoftwareDrawingTest, StretchedAndFadedPartsDrawTheSameOnceReadyMade) {
  // Drawn directly in the first frame; from the second on, copied from a texture made for them.
  std::ofstream(content_ / "sprites/half.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="36" viewBox="0 0 64 36">)"
         R"(<rect width="32" height="36" fill="#ff0000"/><rect x="32" width="32" height="18" fill="#00ff00" )"
         R"(fill-opacity="0.5"/></svg>)";
  struct Case {
    const char* what;
    const char* image;
    td::Vec2 size;
    float u0, u1, alpha;
  };
  const Case cases[] = {
      {"the middle of an image stretched", "sprites/quarters.svg", {600, 200}, 0.25f, 0.75f, 1},
      {"the same faded", "sprites/quarters.svg", {600, 200}, 0.25f, 0.75f, 0.7f},
      {"a see-through image faded at its own size", "sprites/half.svg", {128, 72}, 0, 1, 0.6f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    td::DrawList list;
    list.commands.push_back(clear({0.56f, 0.83f, 1.0f, 1}));
    td::DrawCommand c = sprite(k.image, {960, 540}, k.size);
    c.u0 = k.u0;
    c.u1 = k.u1;
    c.imagePixels = k.image == std::string("sprites/half.svg") ? td::Vec2{128, 72} : td::Vec2{128, 128};
    c.color.a = k.alpha;
    list.commands.push_back(c);
    draw(list);
    const std::vector<unsigned char> direct = pixels_;
    const size_t textures = renderer_->images().textureCount();
    for (int frame = 1; frame < 3; ++frame) {
      SCOPED_TRACE(frame);
      draw(list);
      int wrong = 0;
      for (size_t i = 0; i < direct.size(); ++i)
        if (std::abs(direct[i] - pixels_[i]) > 3 && wrong++ < 3)
          ADD_FAILURE() << "output pixel (" << i / 3 % 960 << ", " << i / 3 / 960 << ") channel " << i % 3
                        << ": " << int{pixels_[i]} << " where the direct copy drew " << int{direct[i]};
      EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(renderer_->images().textureCount(), textures + 1);
  }
  // Fading in, a different alpha every frame: nothing is made for any of them.
  td::DrawList list;
  list.commands.push_back(clear({0.56f, 0.83f, 1.0f, 1}));
  td::DrawCommand c = sprite("sprites/half.svg", {960, 540}, {128, 72});
  list.commands.push_back(c);
  draw(list);
  const size_t textures = renderer_->images().textureCount();
  for (int frame = 0; frame < 10; ++frame) {
    list.commands.back().color.a = 0.1f + 0.08f * static_cast<float>(frame);
    draw(list);
  }
  EXPECT_EQ(renderer_->images().textureCount(), textures);
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(SoftwareDrawingTest, TiledAreasDrawEveryTileAndThePartOfOneAtTheEdge) {
  drawsEveryTile();
}
TEST_F(SoftwareDrawingTest, TilesMeetWithoutGapsWhereTheirSizeRounds) {
  tilesMeetWithoutGaps();
}
TEST_F(SoftwareDrawingTest, ImagesLargerThanTheTextureLimitDrawScaledUp) {
  fitsTheTextureLimit();
}
TEST_F(SoftwareDrawingTest, SlicedPiecesShareOneRaster) {
  slicedPiecesShareOneRaster();
}

}  // namespace
