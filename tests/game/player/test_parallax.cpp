// Background layers: each follows the camera's movement by its own multiplier times the frame time
// times 20, never changing depth; paused frames move nothing.
#include <gtest/gtest.h>

#include "game/player/parallax.h"
#include "tests/support/game_world.h"

using gametest::GameWorld;
using nlohmann::json;

namespace {

const json kScene = json::parse(R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "Sky", "position": [1, 2, 30], "components": [{"type": "Parallax", "_parallaxEffectMultiplier": [0, 0]}]},
  {"name": "Hills", "position": [0, 0, 10], "components": [{"type": "Parallax", "_parallaxEffectMultiplier": [0.5, 0.25]}]},
  {"name": "Clouds", "position": [0, 0, 20], "components": [{"type": "Parallax", "_parallaxEffectMultiplier": [1, -1]}]}]})");

}  // namespace

TEST(ParallaxTest, LayersMoveByTheirShareOfTheCameraAndKeepTheirDepth) {
  GameWorld w;
  w.load(kScene);
  w.frames(1);
  td::Transform& cam = w.obj("Main Camera").transform();
  // Ten frames of 0.02 s, the camera 1 right and 2 up in each: the factor is 0.02 x 20 = 0.4.
  for (int i = 0; i < 10; ++i) {
    cam.translate({1, 2, 0});
    w.frames(1);
  }
  struct Case {
    const char* layer;
    td::Vec3 expected;
  };
  for (const Case& c : {Case{"Sky", {1, 2, 30}}, Case{"Hills", {2, 2, 10}}, Case{"Clouds", {4, -8, 20}}}) {
    const td::Vec3 p = w.obj(c.layer).transform().position();
    EXPECT_NEAR(p.x, c.expected.x, 1e-4) << c.layer;
    EXPECT_NEAR(p.y, c.expected.y, 1e-4) << c.layer;
    EXPECT_EQ(p.z, c.expected.z) << c.layer;
  }
}

TEST(ParallaxTest, ShareDependsOnTheFrameTime) {
  GameWorld w;
  w.load(kScene);
  w.frames(1, 1.0 / 60);
  w.obj("Main Camera").transform().translate({3, 0, 0});
  w.frames(1, 1.0 / 60);
  // At 60 frames per second a multiplier of 1 takes a third of the camera's movement.
  EXPECT_NEAR(w.obj("Clouds").transform().position().x, 1.0f, 1e-4);
}

TEST(ParallaxTest, PausedFramesMoveNothingAndDoNotStoreUpTheMovement) {
  GameWorld w;
  w.load(kScene);
  w.frames(1);
  w->setTimeScale(0);
  w.obj("Main Camera").transform().translate({5, 5, 0});
  w.frames(3);
  EXPECT_EQ(w.obj("Hills").transform().position(), td::Vec3(0, 0, 10));
  w->setTimeScale(1);
  w.frames(3);
  EXPECT_EQ(w.obj("Hills").transform().position(), td::Vec3(0, 0, 10));
}

TEST(ParallaxTest, WithoutAMainCameraTheLayerStaysPut) {
  GameWorld w;
  w.load(json::parse(R"({"objects": [
    {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Hills", "position": [0, 0, 10], "components": [{"type": "Parallax", "_parallaxEffectMultiplier": [1, 1]}]}]})"));
  w.frames(1);
  w.obj("Cam").transform().translate({5, 5, 0});
  w.frames(2);
  EXPECT_EQ(w.obj("Hills").transform().position(), td::Vec3(0, 0, 10));
}
