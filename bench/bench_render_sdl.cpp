// The SDL backend drawing a level-sized picture: a sky, 600 sprites, 20 text labels and two particle
// systems of 200 particles each, drawn and presented every frame. Needs a display (scripts/bench.sh runs
// it under Xvfb). Goal: at least 60 frames per second with the software renderer on 2 cores.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backend/sdl/draw_list_renderer.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/core/random.h"

namespace {

td::DrawCommand sprite(const std::string& image, td::Vec2 c, td::Vec2 size, float angle = 0) {
  td::DrawCommand d;
  d.kind = td::DrawCommand::Kind::Sprite;
  d.image = image;
  d.center = c;
  d.size = size;
  d.angle = angle;
  return d;
}

// One frame of a busy level at the 1920 x 1080 reference, `t` seconds into a scroll along it: the sky
// and two parallax layers, a tiled ground, 600 level sprites (one in ten tilted, one in twenty turning
// all the time, like wheels, propellers and a falling ragdoll), two particle systems of 200 particles
// that shrink and fade, 20 interface labels and the cursor line.
void buildLevel(td::DrawList& list, float t) {
  static const char* kThings[] = {"sprites/box.svg",    "sprites/coin.svg",   "sprites/cactus.svg",
                                  "sprites/tnt.svg",    "sprites/wheel.svg",  "sprites/character_0_torso.svg",
                                  "sprites/rocket.svg", "sprites/killer.svg", "sprites/propeller.svg"};
  constexpr float kLevelWidth = 3840, kScroll = 120;  // pixels, pixels per second
  list.commands.clear();
  td::DrawCommand clear;
  clear.kind = td::DrawCommand::Kind::Clear;
  clear.color = {0.56f, 0.83f, 1, 1};
  list.commands.push_back(clear);
  list.commands.push_back(sprite("sprites/sky.svg", {960, 540}, {1920, 1080}));
  list.commands.push_back(
      sprite("sprites/mountains.svg", {960 - std::fmod(t * kScroll * 0.2f, 240.0f), 700}, {2400, 500}));
  list.commands.push_back(
      sprite("sprites/hills.svg", {960 - std::fmod(t * kScroll * 0.5f, 240.0f), 850}, {2400, 400}));
  auto ground = sprite("sprites/ground.svg", {960, 1010}, {1920, 140});
  ground.u0 = std::fmod(t * kScroll, 240.0f) / 240;
  ground.u1 = ground.u0 + 8;
  list.commands.push_back(ground);

  td::Random rnd(42);
  for (int i = 0; i < 600; ++i) {
    const float size = rnd.range(40.0f, 160.0f);
    const float x = std::fmod(rnd.range(0.0f, kLevelWidth) - t * kScroll + kLevelWidth, kLevelWidth) - 960;
    const float y = rnd.range(80.0f, 1000.0f);
    const float tilt = rnd.range(-30.0f, 30.0f);
    float angle = 0;
    if (i % 10 == 0) angle = tilt;
    if (i % 20 == 5) angle = t * 180 + static_cast<float>(i);
    auto s = sprite(kThings[i % 9], {x, y}, {size, size}, angle);
    s.flipX = i % 7 == 0;
    list.commands.push_back(s);
  }
  for (int p = 0; p < 2; ++p) {
    const td::Vec2 origin{p == 0 ? 500.0f : 1400.0f, 600};
    for (int i = 0; i < 200; ++i) {
      const float life = std::fmod(t + static_cast<float>(i) * 0.005f, 1.0f);
      const td::Vec2 dir = rnd.insideUnitCircle();
      const float size = 24 * (1 - life) + 4;
      auto s = sprite(p == 0 ? "sprites/spark.svg" : "sprites/puff.svg", origin + dir * (300 * life),
                      {size, size});
      s.color = {1, 0.8f, 0.3f, 1 - life};
      list.commands.push_back(s);
    }
  }
  for (int i = 0; i < 20; ++i) {
    td::DrawCommand text;
    text.kind = td::DrawCommand::Kind::Text;
    text.text =
        i == 0 ? "Coins: " + std::to_string(1000 + static_cast<int>(t * 10)) : "Label " + std::to_string(i);
    text.a = {40.0f + static_cast<float>(i % 5) * 380, 40.0f + static_cast<float>(i / 5) * 60};
    text.size1 = 40;
    text.color = {0.17f, 0.17f, 0.23f, 1};
    list.commands.push_back(text);
  }
  td::DrawCommand line;
  line.kind = td::DrawCommand::Kind::Line;
  line.a = {900, 500};
  line.b = {1100 + std::sin(t) * 200, 420};
  line.width = 12;
  line.color = {1, 0.96f, 0.2f, 1};
  line.color2 = {1, 0.4f, 0.1f, 1};
  list.commands.push_back(line);
}

void BM_DrawLevel(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under Xvfb (scripts/bench.sh does)");
    return;
  }
  td::WindowOptions w;
  w.software = state.range(0) == 1;
  w.vsync = false;  // measure drawing, not the display's refresh
  w.width = static_cast<int>(state.range(1));
  w.height = w.width * 9 / 16;
  std::unique_ptr<td::SdlWindow> window;
  std::unique_ptr<td::DrawListRenderer> renderer;
  const td::FolderContent content(TUGDOLL_CONTENT_DIR);
  try {
    window = std::make_unique<td::SdlWindow>(w);
    renderer = std::make_unique<td::DrawListRenderer>(
        window->renderer(), content, td::FontSet::load(content, td::kContentFont, td::kContentFont), nullptr);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  state.SetLabel(window->rendererName());
  td::DrawList list;
  float t = 0;
  // Warm the image and text caches over a second of play: the first frames rasterise every sprite at
  // every size it shows, once.
  for (int i = 0; i < 60; ++i) {
    buildLevel(list, t);
    t += 1.0f / 60;
    renderer->draw(list);
    SDL_RenderPresent(window->renderer());
  }
  for (auto _ : state) {
    t += 1.0f / 60;
    buildLevel(list, t);
    renderer->draw(list);
    SDL_RenderPresent(window->renderer());
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["commands"] = static_cast<double>(list.commands.size());
}
// {software, window width}
BENCHMARK(BM_DrawLevel)
    ->Args({1, 1280})
    ->Args({1, 1920})
    ->Args({0, 1280})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
