// The window's geometry without a display: the letterbox, window positions back to the game's screen,
// SDL events into td::Input, the outline of radial fills, tiles along a quad and SVG roots resized for
// exact rasterising.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/audio_service.h"
#include "platform/backend/sdl/draw_list_renderer.h"
#include "platform/backend/sdl/image_cache.h"
#include "platform/backend/sdl/letterbox.h"
#include "platform/backend/sdl/sdl_game.h"
#include "platform/backend/sdl/sdl_input.h"
#include "platform/core/world.h"

namespace {

TEST(Letterbox, FitsTheReferenceScreenCentredWithBarsOnTheLongSides) {
  struct Case {
    td::Vec2 output;
    float scale;
    td::Vec2 offset;
  } cases[] = {
      {{1920, 1080}, 1, {0, 0}},          {{1280, 720}, 2.0f / 3, {0, 0}},
      {{1280, 1024}, 2.0f / 3, {0, 152}},  // taller: bars above and below
      {{2560, 1080}, 1, {320, 0}},         // wider: bars left and right
      {{3840, 2160}, 2, {0, 0}},          {{1081, 1080}, 1081.0f / 1920, {0, 235}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.output.x << "x" << c.output.y);
    const td::Letterbox l = td::Letterbox::fit(c.output, {1920, 1080});
    EXPECT_FLOAT_EQ(l.scale, c.scale);
    EXPECT_FLOAT_EQ(l.offset.x, c.offset.x);
    EXPECT_FLOAT_EQ(l.offset.y, c.offset.y);
    EXPECT_LE(l.size.x, c.output.x + 0.01f);
    EXPECT_LE(l.size.y, c.output.y + 0.01f);
    // Corners of the game's screen land on the view's corners, and back.
    const td::Vec2 br = l.toOutput({1920, 1080});
    EXPECT_NEAR(br.x, l.offset.x + l.size.x, 0.01f);
    EXPECT_NEAR(br.y, l.offset.y + l.size.y, 0.01f);
    const td::Vec2 back = l.toReference(l.toOutput({123, 456}));
    EXPECT_NEAR(back.x, 123, 0.01f);
    EXPECT_NEAR(back.y, 456, 0.01f);
  }
  // A minimised window has no size; nothing divides by it.
  EXPECT_FLOAT_EQ(td::Letterbox::fit({0, 0}, {1920, 1080}).scale, 1);
}

class SdlInputTest : public ::testing::Test {
 protected:
  SdlInputTest() : input_(world_.service<td::Input>()) {
    input_.setScreenSize({1920, 1080});
    // A 1280 x 1024 window on a screen of twice the density: 2560 x 2048 output pixels.
    const td::Vec2 out{2560, 2048};
    map_.setMapping({1280, 1024}, {2, 2}, td::Letterbox::fit(out, {1920, 1080}));
  }
  void send(const SDL_Event& e) { map_.feed(e, input_); }
  void frame() { world_.frame(1.0 / 60); }
  static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y, e.motion.which = which;
    } else {
      e.button.x = x, e.button.y = y, e.button.which = which, e.button.button = SDL_BUTTON_LEFT;
    }
    return e;
  }
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    return e;
  }
  static SDL_Event key(SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.repeat = repeat;
    return e;
  }
  td::World world_;
  td::Input& input_;
  td::SdlInput map_;
};

TEST_F(SdlInputTest, MouseMapsThroughDensityAndLetterbox) {
  // The view is 2560 x 1440 output pixels from y = 304, i.e. window points 152..872 in y.
  send(mouse(SDL_MOUSEBUTTONDOWN, 640, 512));
  frame();
  EXPECT_TRUE(input_.pointerPressedThisFrame());
  EXPECT_NEAR(input_.pointerPosition().x, 960, 0.01);
  EXPECT_NEAR(input_.pointerPosition().y, 540, 0.01);  // the centre stays the centre
  send(mouse(SDL_MOUSEMOTION, 0, 152));
  frame();
  EXPECT_NEAR(input_.pointerPosition().x, 0, 0.01);
  EXPECT_NEAR(input_.pointerPosition().y, 1080, 0.01);  // top of the view: the game's top (y up)
  send(mouse(SDL_MOUSEBUTTONUP, 1280, 872));
  frame();
  EXPECT_TRUE(input_.pointerReleasedThisFrame());
  EXPECT_NEAR(input_.pointerPosition().x, 1920, 0.01);
  EXPECT_NEAR(input_.pointerPosition().y, 0, 0.01);
}

TEST_F(SdlInputTest, MouseCopiesOfTouchesAndOtherButtonsAreIgnored) {
  send(mouse(SDL_MOUSEBUTTONDOWN, 10, 500, SDL_TOUCH_MOUSEID));
  SDL_Event right = mouse(SDL_MOUSEBUTTONDOWN, 10, 500);
  right.button.button = SDL_BUTTON_RIGHT;
  send(right);
  frame();
  EXPECT_FALSE(input_.pointerHeld());
}

TEST_F(SdlInputTest, FingersBecomeTouchesWithSmallIds) {
  send(finger(SDL_FINGERDOWN, 987654321, 0.5f, 0.5f));
  send(finger(SDL_FINGERDOWN, 42, 0.0f, 152.0f / 1024));
  frame();
  ASSERT_EQ(input_.touches().size(), 2u);
  EXPECT_EQ(input_.touches()[0].id, 0);
  EXPECT_EQ(input_.touches()[1].id, 1);
  EXPECT_NEAR(input_.touches()[1].position.y, 1080, 0.05);
  EXPECT_TRUE(input_.pointerHeld());
  send(finger(SDL_FINGERUP, 987654321, 0.5f, 0.5f));
  frame();
  send(finger(SDL_FINGERDOWN, 555, 0.25f, 0.5f));  // takes the free id 0 again
  frame();
  ASSERT_EQ(input_.touches().size(), 2u);
  EXPECT_EQ(input_.touches()[0].id, 1);
  EXPECT_EQ(input_.touches()[1].id, 0);
  EXPECT_EQ(input_.touches()[1].phase, td::TouchPhase::Began);
  // A finger the window never saw go down is not invented.
  send(finger(SDL_FINGERMOTION, 77, 0.1f, 0.1f));
  frame();
  EXPECT_EQ(input_.touches().size(), 2u);
}

TEST_F(SdlInputTest, EscapeAndTheBackKeyAreKey27AndRepeatsAreDropped) {
  send(key(SDLK_ESCAPE));
  frame();
  EXPECT_TRUE(input_.keyDown(td::Input::kBack));
  send(key(SDLK_AC_BACK));
  frame();
  EXPECT_TRUE(input_.keyDown(td::Input::kBack));
  send(key(SDLK_ESCAPE, true));
  send(key(SDLK_a));
  frame();
  EXPECT_FALSE(input_.keyDown(td::Input::kBack));
  EXPECT_TRUE(input_.keyDown('a'));
}

TEST_F(SdlInputTest, LosingFocusLetsGoOfPointerAndFingers) {
  send(mouse(SDL_MOUSEBUTTONDOWN, 640, 512));
  send(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
  frame();
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  send(focus);
  frame();
  frame();
  EXPECT_FALSE(input_.pointerHeld());
  EXPECT_TRUE(input_.touches().empty());
}

TEST(AppMove, TheAppGoesToTheBackgroundWhenTheSystemSaysOrTheWindowIsMinimisedOrLeft) {
  auto event = [](Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    e.window.event = windowEvent;
    return e;
  };
  struct Case {
    SDL_Event event;
    td::AppMove move;
  } cases[] = {
      {event(SDL_APP_WILLENTERBACKGROUND), td::AppMove::kToBackground},
      {event(SDL_APP_DIDENTERBACKGROUND), td::AppMove::kToBackground},
      {event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED), td::AppMove::kToBackground},
      {event(SDL_APP_WILLENTERFOREGROUND), td::AppMove::kToForeground},
      {event(SDL_APP_DIDENTERFOREGROUND), td::AppMove::kToForeground},
      {event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED), td::AppMove::kToForeground},
      {event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST), td::AppMove::kToBackground},
      {event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED), td::AppMove::kToForeground},
      {event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MOVED), td::AppMove::kNone},
      {event(SDL_KEYDOWN), td::AppMove::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(td::appMoveOf(c.event), c.move) << c.event.type;
}

TEST(RadialOutline, SweepsFromTwelveOClockThroughTheCornersItPasses) {
  std::vector<td::Vec2> o;
  td::radialOutline(0, true, o);
  EXPECT_TRUE(o.empty());
  td::radialOutline(0.25f, true, o);  // a quarter clockwise: top centre, top right, right centre
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(o[0], td::Vec2(0.5f, 0.5f));
  EXPECT_EQ(o[1], td::Vec2(0.5f, 0));
  EXPECT_NEAR(o[2].x, 1, 1e-5);
  EXPECT_NEAR(o[2].y, 0, 1e-5);
  EXPECT_NEAR(o[3].x, 1, 1e-5);
  EXPECT_NEAR(o[3].y, 0.5f, 1e-5);
  td::radialOutline(0.25f, false, o);  // counter-clockwise ends at the left centre
  EXPECT_NEAR(o.back().x, 0, 1e-5);
  EXPECT_NEAR(o.back().y, 0.5f, 1e-5);
  td::radialOutline(1, true, o);  // all four corners and back to the top
  ASSERT_EQ(o.size(), 7u);
  EXPECT_NEAR(o.back().x, 0.5f, 1e-5);
  EXPECT_NEAR(o.back().y, 0, 1e-5);
}

// SDL draws nothing of a shape whose texture coordinates leave 0..1 by the least rounding error, so
// awkward tile counts, mirroring and negative starts all must stay inside.
TEST(TileSpans, CoverTheQuadTileByTileWithCoordinatesInsideOneTile) {
  struct Case {
    float a, b, from = 0, to = 1;
    size_t spans;
  } cases[] = {
      {0, 1, 0, 1, 1},           {0.25f, 0.5f, 0, 1, 1},  // the whole image; a part of a sheet
      {0, 19, 0, 1, 19},         {0, 21, 0, 1, 21},      {0, 22, 0, 1, 22},
      {0, 22.5f, 0, 1, 23},      {22.5f, 0, 0, 1, 23},  // half a tile at the end; mirrored
      {0, 7.5f, 0, 1, 8},        {-0.3f, 2.7f, 0, 1, 4}, {0, 16.6666f, 0, 1, 17},
      {0, 300, 0.4f, 0.45f, 15},  // only the tiles that show: image coordinates 120 to 135
      {300, 0, 0.4f, 0.45f, 15},
  };
  std::vector<td::TileSpan> out;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " to " << c.b << " showing " << c.from << " to " << c.to);
    td::tileSpans(c.a, c.b, c.from, c.to, out);
    ASSERT_EQ(out.size(), c.spans);
    const bool culled = c.from > 0 || c.to < 1;
    if (!culled) {
      EXPECT_EQ(out.front().s0, 0.0f);
      EXPECT_EQ(out.back().s1, 1.0f);
    } else {
      EXPECT_LE(out.front().s0, c.from);
      EXPECT_GE(out.back().s1, c.to);
    }
    for (size_t k = 0; k < out.size(); ++k) {
      const td::TileSpan& t = out[k];
      EXPECT_LT(t.s0, t.s1) << k;
      for (float i : {t.i0, t.i1}) {
        EXPECT_GE(i, 0.0f) << k;
        EXPECT_LE(i, 1.0f) << k;
      }
      if (k > 0) {
        EXPECT_EQ(t.s0, out[k - 1].s1) << k;  // no gap, no overlap
      }
      // Each end shows the image coordinate that the quad has there, moved into one tile.
      for (auto [s, i] : {std::pair{t.s0, t.i0}, std::pair{t.s1, t.i1}}) {
        const float x = c.a + (c.b - c.a) * s;
        const float inTile = x - std::floor(x);
        EXPECT_TRUE(std::abs(inTile - i) < 1e-3f || std::abs(std::abs(inTile - i) - 1) < 1e-3f)
            << k << ": " << x << " shows " << i;
      }
    }
  }
  td::tileSpans(0, 1000, 0, 1, out, 256);  // far too many to show: capped
  EXPECT_EQ(out.size(), 256u);
  td::tileSpans(0, 3, 0.9f, 0.1f, out);  // nothing shows
  EXPECT_TRUE(out.empty());
}

TEST(SvgSizedTo, ResizesTheRootToStretchItsDrawingOverExactlyThatSize) {
  struct Case {
    const char* what;
    std::string svg, want;
  } cases[] = {
      {"width, height and viewBox",
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96"><rect/></svg>)",
       R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 96 96" width="120" height="80" preserveAspectRatio="none"><rect/></svg>)"},
      {"prolog, comment, doctype; its own aspect setting replaced; single quotes",
       "<?xml version='1.0'?>\n<!-- <svg width='1'> -->\n<!DOCTYPE svg>\n<svg\n  viewBox='0 0 10 5' "
       "preserveAspectRatio='xMidYMid meet' width='10'>\n<g/></svg>",
       "<?xml version='1.0'?>\n<!-- <svg width='1'> -->\n<!DOCTYPE svg>\n<svg viewBox='0 0 10 5' "
       "width=\"120\" height=\"80\" preserveAspectRatio=\"none\">\n<g/></svg>"},
      {"no viewBox: one from the size in pixels", R"(<svg width="64px" height="32"/>)",
       R"(<svg viewBox="0 0 64 32" width="120" height="80" preserveAspectRatio="none"/>)"},
      {"no viewBox and a size in centimetres", R"(<svg width="6cm" height="3cm"><g/></svg>)", ""},
      {"no viewBox and no size", R"(<svg><g/></svg>)", ""},
      {"not an SVG root", R"(<svgx width="1" height="1"/>)", ""},
      {"an attribute without quotes", R"(<svg width=96 height="96" viewBox="0 0 96 96"/>)", ""},
      {"cut short", R"(<svg width="96" height="9)", ""},
      {"a doctype with its own declarations", R"(<!DOCTYPE svg [<!ENTITY a "b">]><svg viewBox="0 0 1 1"/>)",
       ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(td::svgSizedTo(c.svg, 120, 80), c.want);
  }
}

// Alpha of each pixel of a surface from `alpha(x, y)`, the colour grey.
std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> alphaSurface(int w, int h, Uint8 (*alpha)(int, int)) {
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(
      SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
          SDL_MapRGBA(s->format, 128, 128, 128, alpha(x, y));
  return s;
}

TEST(PatchesOf, CoverWhatShowsAndOnlyOpaquePixelsCountAsOpaque) {
  struct Case {
    const char* what;
    int w, h;
    Uint8 (*alpha)(int, int);
    size_t most;  // patches at most: alike cells are joined
  } cases[] = {
      {"empty above, opaque below, an edge of part-covered pixels between", 300, 250,
       [](int x, int y) -> Uint8 { return y < 100 + x / 10   ? 0
                                          : y < 110 + x / 10 ? 100
                                                             : 255; }, 40},
      {"opaque with a hole and one see-through pixel", 320, 256,
       [](int x, int y) -> Uint8 {
         if (x >= 130 && x < 190 && y >= 40 && y < 100) return 0;
         return x == 300 && y == 200 ? 254 : 255;
       },
       12},
      {"see-through everywhere", 256, 256, [](int, int) -> Uint8 { return 128; }, 1},
      {"nothing shows", 256, 256, [](int, int) -> Uint8 { return 0; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = alphaSurface(c.w, c.h, c.alpha);
    const auto patches = td::patchesOf(s.get());
    ASSERT_TRUE(patches);
    EXPECT_LE(patches->size(), c.most);
    std::vector<int> covered(static_cast<size_t>(c.w * c.h), 0);
    bool seeThroughSeen = false;
    for (const td::ImageCache::Patch& p : *patches) {
      ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.w > 0 && p.h > 0 && p.x + p.w <= c.w && p.y + p.h <= c.h);
      EXPECT_FALSE(p.opaque && seeThroughSeen) << "opaque patches come first";
      seeThroughSeen = seeThroughSeen || !p.opaque;
      for (int y = p.y; y < p.y + p.h; ++y)
        for (int x = p.x; x < p.x + p.w; ++x) {
          ++covered[static_cast<size_t>(y * c.w + x)];
          if (p.opaque) {
            ASSERT_EQ(c.alpha(x, y), 255) << x << ", " << y;
          }
        }
    }
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const int n = covered[static_cast<size_t>(y * c.w + x)];
        ASSERT_LE(n, 1) << "patches overlap at " << x << ", " << y;
        if (c.alpha(x, y) != 0) {
          ASSERT_EQ(n, 1) << "left out at " << x << ", " << y;
        }
      }
  }
  // Small images and those without alpha copy whole.
  EXPECT_FALSE(td::patchesOf(alphaSurface(100, 100, [](int, int) -> Uint8 { return 0; }).get()));
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgb(
      SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 24, SDL_PIXELFORMAT_RGB24), SDL_FreeSurface);
  EXPECT_FALSE(td::patchesOf(rgb.get()));
}

}  // namespace

namespace {

TEST(ScreenFor, AWiderOutputWidensTheScreenAndANarrowerOneKeepsIt) {
  struct Case {
    td::Vec2 output, screen;
  } cases[] = {
      {{1280, 720}, {1920, 1080}},                               // the reference's own shape
      {{2400, 1080}, {2400, 1080}},                              // a 20:9 phone
      {{1200, 540}, {2400, 1080}},  {{960, 720}, {1920, 1080}},  // 4:3 keeps the reference, with bars
      {{0, 0}, {1920, 1080}},                                    // a minimised window
  };
  for (const Case& c : cases)
    EXPECT_EQ(td::screenFor(c.output, {1920, 1080}), c.screen) << c.output.x << "x" << c.output.y;
}

}  // namespace

namespace {

// An output that went away, as a headset unplugged leaves it.
class LostDevice final : public td::AudioDevice {
 public:
  void play(td::VoiceId, const td::AudioClipRef&, const td::VoiceSettings&,
            const td::VoiceContext&) override {}
  void stop(td::VoiceId, const td::VoiceContext&) override {}
  void change(td::VoiceId, const td::VoiceSettings&) override {}
  bool isPlaying(td::VoiceId) const override { return false; }
  void release(td::VoiceId) override {}
  bool lost() const override { return true; }
};

TEST(AudioOutput, ALostOutputIsReopenedOrTheGameGoesOnSilentWithOneLine) {
  td::World world;
  td::AudioService& audio = world.service<td::AudioService>();
  audio.setDevice(std::make_unique<LostDevice>());
  audio.setMuted(true);
  td::reopenAudioOutput(world);
  // Whether this machine has an output or not: one line, a device that works, the settings kept.
  ASSERT_EQ(world.log().lines().size(), 1u);
  EXPECT_EQ(world.log().lines()[0].rfind("Audio: the output device went away", 0), 0u)
      << world.log().lines()[0];
  EXPECT_FALSE(audio.device().lost());
  EXPECT_TRUE(audio.muted());
}

}  // namespace
