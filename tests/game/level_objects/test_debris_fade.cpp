// Debris: it rests for 4 seconds of game time, then fades by a fixed step per frame from each frame's
// colour, and goes on the 38th frame of the fade whatever the frame rate.
#include <gtest/gtest.h>

#include "game/level_objects/barrel_destroyfade.h"
#include "platform/render/sprite_renderer.h"
#include "tests/game/level_objects/objects_scene.h"

namespace {

using nlohmann::json;

json renderer(td::Color c) {
  return {
      {"type", "SpriteRenderer"}, {"sprite", "sprites/box_debris_0.svg"}, {"color", {c.r, c.g, c.b, c.a}}};
}

// The channels differ from one another, so a fade that mixed them up or set them all to one value
// would show.
constexpr td::Color kShown{1, 0.5f, 0.25f, 1};

class DebrisFade : public ::testing::TestWithParam<double> {};

TEST_P(DebrisFade, RestsFourSecondsThenFadesForThirtyEightFrames) {
  const double dt = GetParam();
  objects::Scene s;
  s.add({{"name", "Debris"},
         {"components", {{{"type", "BarrelDestroyfade"}}}},
         {"children",
          {{{"name", "Piece"},
            {"components", {renderer(kShown)}},
            {"children", {{{"name", "Chip"}, {"components", {renderer(kShown)}}}}}},
           {{"name", "Spare"}, {"active", false}, {"components", {renderer(kShown)}}}}}});
  auto& fade = s.w.get<BarrelDestroyfade>("Debris");
  // Taken before any frame runs; the piece is inactive from the outset and must keep its colour
  // while its siblings fade.
  td::Handle<td::SpriteRenderer> spare =
      s.w.obj("Debris").findChild("Spare")->getComponent<td::SpriteRenderer>();
  auto colour = [&](const std::string& path) {
    return s.w.obj(path).getComponent<td::SpriteRenderer>()->color();
  };

  // The cap keeps a fade that never starts from hanging the test. Four seconds take 200 frames at
  // 0.02 s and 480 at 1/120 s, both well below 1000.
  int frames = 0;
  while (!fade.lerptimeStart && frames < 1000) s.w.frames(1, dt), ++frames;
  EXPECT_NEAR(frames * dt, 4, dt * 1.01);
  EXPECT_EQ(colour("Debris/Piece"), kShown) << "the debris faded during its rest";

  s.w.frames(1, dt);
  const td::Color first = colour("Debris/Piece/Chip");
  // One step takes 0.008 of the colour away, so green goes from 0.5 to 0.496 and alpha from 1 to
  // 0.992, at either frame rate.
  EXPECT_FLOAT_EQ(first.g, 0.5f * (1 - 0.008f));
  EXPECT_FLOAT_EQ(first.a, 1 - 0.008f);
  // With the frame above this makes 37 frames of fading, and 37 steps of 0.008 give the 0.296
  // expected below.
  s.w.frames(36, dt);
  ASSERT_EQ(s.count("Debris"), 1) << "gone before the 38th frame of the fade";
  EXPECT_NEAR(fade.lerpTime, 0.296f, 1e-5);
  EXPECT_EQ(spare->color(), kShown) << "a renderer hidden when the debris started faded with it";
  s.w.frames(1, dt);
  EXPECT_EQ(s.count("Debris"), 0) << "still there after the 38th frame of the fade";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, DebrisFade, ::testing::Values(0.02, 1.0 / 120), [](const auto& p) {
  // Adding 0.5 before the cast rounds to the nearest whole rate, giving 50fps and 120fps even if
  // the division lands just under.
  return std::to_string(static_cast<int>(1 / p.param + 0.5)) + "fps";
});

}  // namespace
