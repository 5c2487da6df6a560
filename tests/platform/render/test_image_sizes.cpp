/*
 * Checks how pixel sizes are read from SVG text and PNG headers, and how a sprite turns such a
 * size into world units and texture coordinates. The SVG and PNG readers are called directly on
 * text or bytes built here, with a file name that serves for the error message. The sprite tests
 * go through scene loading instead, so they also cover how a sprite's settings are parsed and how
 * errors name the field.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/image_sizes.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "render_fixture.h"

namespace {

struct SvgCase {
  const char* text;
  float w, h;
};
// Failures name the case by its expected size, not by the whole document.
void PrintTo(const SvgCase& c, std::ostream* os) {
  *os << c.w << "x" << c.h;
}

class SvgSizes : public ::testing::TestWithParam<SvgCase> {};

TEST_P(SvgSizes, ReadsTheRootElement) {
  const td::Vec2 s = td::svgPixelSize(GetParam().text, "x.svg");
  EXPECT_FLOAT_EQ(s.x, GetParam().w);
  EXPECT_FLOAT_EQ(s.y, GetParam().h);
}

// Covers what may stand before the root element (XML declaration, comment, a DOCTYPE whose inner
// entity has its own '>', a byte order mark), both kinds of quote and the px suffix. With one side
// given, the viewBox supplies the ratio: width 50 with a 200 x 100 box gives 50 * 100 / 200 = 25.
// The box's origin, here -10 -10, plays no part.
INSTANTIATE_TEST_SUITE_P(
    Documents, SvgSizes,
    ::testing::Values(
        SvgCase{
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 40 30"></svg>)",
            40, 30},
        SvgCase{R"(<?xml version="1.0"?><!-- art --><!DOCTYPE svg [<!ENTITY a "b">]>
                   <svg width='12px' height="7.5px"/>)",
                12, 7.5f},
        SvgCase{R"(<svg viewBox="0,0 200 100">)", 200, 100},
        SvgCase{R"(<svg width="50" viewBox="0 0 200 100">)", 50, 25},  // the missing side follows the box
        SvgCase{R"(<svg height="50" viewBox="-10 -10 200 100">)", 100, 50},
        SvgCase{"\xEF\xBB\xBF<svg\n  width=\"8\"\n  height=\"9\">", 8, 9}));

struct BadCase {
  const char* text;
  const char* message;
};
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.message;
}

class SvgErrors : public ::testing::TestWithParam<BadCase> {};

// Reaching FAIL means the call returned normally. The message has to contain the case's text and,
// as rfind from position 0 finding a match at 0 shows, begin with the file name that was passed
// in.
TEST_P(SvgErrors, SayWhatIsWrong) {
  try {
    td::svgPixelSize(GetParam().text, "content/sprites/bad.svg");
    FAIL() << "no error";
  } catch (const td::ImageError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).rfind("content/sprites/bad.svg: ", 0), 0u) << e.what();
  }
}

// Messages are matched as fragments, so a case pins down the kind of error and not the full
// wording.
INSTANTIATE_TEST_SUITE_P(
    Documents, SvgErrors,
    ::testing::Values(BadCase{"", "has no <svg> element"},
                      BadCase{"<html></html>", "does not start with an <svg>"},
                      BadCase{R"(<svg width="50%" height="10">)", "width \"50%\" is not in pixels"},
                      BadCase{R"(<svg width="2em" height="10">)", "is not in pixels"},
                      BadCase{R"(<svg width="abc" height="10">)", "is not a number"},
                      BadCase{R"(<svg width="0" height="10">)", "is not positive"},
                      BadCase{R"(<svg viewBox="0 0 10">)", "is not four numbers"},
                      BadCase{R"(<svg viewBox="0 0 10 -4">)", "no positive width and height"},
                      BadCase{R"(<svg id="x">)", "has no width, height or viewBox"},
                      BadCase{R"(<svg width=10 height="10">)", "is not quoted"},
                      BadCase{R"(<svg width="10" height="10)", "is not closed"},
                      BadCase{"<!-- open", "unclosed comment"}));

// Builds the first 29 bytes of a PNG: 8 of signature, 4 of chunk length, 4 of chunk type, then
// width at offset 16, height at 20 and five zero bytes. No checksum or image data follows, so the
// reader has to manage with the header alone.
std::string png(uint32_t w, uint32_t h) {
  // The explicit length fixes the signature at exactly 8 bytes.
  std::string b("\x89PNG\r\n\x1a\n", 8);
  auto u32 = [&](uint32_t v) {
    // PNG stores numbers with the highest byte first: 320 goes out as 00 00 01 40.
    for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xFF);
  };
  u32(13);
  b += "IHDR";
  u32(w);
  u32(h);
  b += std::string(5, '\0');
  return b;
}

TEST(PngSizes, ReadTheHeaderAndRefuseBrokenOnes) {
  EXPECT_EQ(td::pngPixelSize(png(320, 200), "a.png"), (td::Vec2{320, 200}));
  EXPECT_THROW(td::pngPixelSize(png(0, 200), "a.png"), td::ImageError);
  // Twenty bytes end just after the width, so the height is cut off.
  EXPECT_THROW(td::pngPixelSize(png(320, 200).substr(0, 20), "a.png"), td::ImageError);
  EXPECT_THROW(td::pngPixelSize("GIF89a....................", "a.png"), td::ImageError);
  std::string wrongChunk = png(4, 4);
  // Offset 12 holds the chunk type, after the signature and length; the sizes behind it stay
  // valid, so the type alone must cause the refusal.
  wrongChunk.replace(12, 4, "IDAT");
  EXPECT_THROW(td::pngPixelSize(wrongChunk, "a.png"), td::ImageError);
}

TEST(Sprites, ContentGivesAPathOrSettingsAndTheImageSizeMakesTheWorldSize) {
  auto world = rendertest::makeWorld();
  rendertest::load(*world, R"({"objects":[
      {"name":"A","components":[{"type":"SpriteRenderer","sprite":"sprites/coin.svg"}]},
      {"name":"B","components":[{"type":"SpriteRenderer",
          "sprite":{"image":"sprites/coin.svg","ppu":20,"pivot":[0,1],"rect":[10,0,20,40]}}]}]})");
  auto* a = world->find("A")->getComponent<td::SpriteRenderer>();
  auto* b = world->find("B")->getComponent<td::SpriteRenderer>();
  EXPECT_EQ(a->sprite().worldSize(*world), (td::Vec2{0.4f, 0.4f}));  // 40 px at 100 px per unit
  EXPECT_EQ(b->sprite().worldSize(*world), (td::Vec2{1, 2}));        // 20 x 40 px at 20
  EXPECT_EQ(b->sprite().pivot, (td::Vec2{0, 1}));
  float u0, v0, u1, v1;
  // The texture coordinates are the rect divided by the 40 x 40 image: it starts at 10 / 40 = 0.25
  // and ends at (10 + 20) / 40 = 0.75, over the full height.
  b->sprite().uv(*world, u0, v0, u1, v1);
  EXPECT_FLOAT_EQ(u0, 0.25f);
  EXPECT_FLOAT_EQ(u1, 0.75f);
  EXPECT_FLOAT_EQ(v0, 0);
  EXPECT_FLOAT_EQ(v1, 1);
}

// Covers a missing file, a wrong JSON type, a zero ppu, an unknown setting, no image, a rect
// ending at 30 + 20 = 50 on a 40 pixel image, and a file of another format.
TEST(Sprites, BadSpritesInContentAreOneLineErrorsThatNameTheField) {
  struct Case {
    const char* sprite;
    const char* message;
  } cases[] = {
      {R"("sprites/missing.svg")",
       "names an image that cannot be used: content/sprites/missing.svg: cannot open the file"},
      {R"(42)", "expects a sprite"},
      {R"({"image":"sprites/coin.svg","ppu":0})", "\"ppu\" to be a positive number"},
      {R"({"image":"sprites/coin.svg","size":3})", "no sprite setting 'size'"},
      {R"({"ppu":100})", "expects a sprite with an \"image\""},
      {R"({"image":"sprites/coin.svg","rect":[30,0,20,20]})", "reaching past the image's 40 x 40 pixels"},
      {R"("sprites/README.md")", "is neither an SVG nor a PNG image"},
  };
  for (const Case& c : cases) {
    // A new world per case keeps a failed load from affecting the next one.
    auto world = rendertest::makeWorld();
    const std::string err = rendertest::loadError(
        *world,
        std::string(R"({"objects":[{"name":"Coin","components":[{"type":"SpriteRenderer","sprite":)") +
            c.sprite + "}]}]}");
    EXPECT_NE(err.find(c.message), std::string::npos) << c.sprite << " -> " << err;
    EXPECT_NE(err.find("field 'sprite'"), std::string::npos) << err;
    // The message must stay on one line, including any text passed up from the image reader.
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
  }
}

}  // namespace
