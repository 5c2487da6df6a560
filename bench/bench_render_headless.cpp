// The headless cost of presenting one level-sized frame: label and control updates as the game makes
// them, particles, and the draw list build (600 sprites, 20 labels, 2 x 200 particles, a few controls).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/register_render_types.h"
#include "platform/render/render_service.h"
#include "platform/ui/number_format.h"
#include "platform/ui/register_ui_types.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace {

// Keeps the world together with plain pointers to objects inside it. The pointers own nothing and
// hold only while the world lives. Moving a Level moves the unique_ptr but not the World it points
// to, so they stay good when buildLevel returns.
struct Level {
  std::unique_ptr<td::World> world;
  std::vector<td::Text*> labels;
  std::vector<td::Slider*> sliders;
  std::vector<td::ParticleSystem*> effects;
};

// Builds the scene as JSON, loads it, gathers the parts the benchmarks touch and runs one frame.
// The type registrations come before the load because the JSON refers to components by their type
// name.
Level buildLevel() {
  td::World::Options o;
  o.contentDir = TUGDOLL_CONTENT_DIR;
  Level l{std::make_unique<td::World>(o), {}, {}, {}};
  td::World& w = *l.world;
  td::registerRenderTypes(w.types());
  td::registerUiTypes(w.types());

  nlohmann::json objects = nlohmann::json::array();
  objects.push_back(nlohmann::json::parse(
      R"({"name":"Cam","tag":"MainCamera","position":[0,0,-10],"components":[{"type":"Camera","size":5}]})"));
  // A level 120 units long: ground tiles, boxes, coins and scenery, about a sixth of them in view.
  const char* sprites[] = {"sprites/box.svg", "sprites/coin.svg", "sprites/cactus.svg", "sprites/ground.svg"};
  // Position, angle, image and order are derived from i, so each run gets the same level. Sprite
  // 10 stands at x = -60 + 2 = -58 and y = -3 + 3 = 0, turned 370 % 360 = 10 degrees, with the
  // cactus image and sorting order 0.
  for (int i = 0; i < 600; ++i) {
    objects.push_back(
        {{"name", "S" + std::to_string(i)},
         {"position", {-60.0 + 0.2 * i, -3.0 + (i % 7), 0}},
         {"rotation", (i * 37) % 360},
         {"components",
          {{{"type", "SpriteRenderer"}, {"sprite", sprites[i % 4]}, {"sortingOrder", i % 5}}}}});
  }
  // With playOnStart off, the particles come from the emit call after loading. The long lifetime
  // and low speed keep that population steady while the benchmark runs, so frames stay comparable.
  for (int i = 0; i < 2; ++i)
    objects.push_back({{"name", "Fx" + std::to_string(i)},
                       {"position", {i * 2.0, 0, 0}},
                       {"components",
                        {{{"type", "ParticleSystem"},
                          {"playOnStart", false},
                          {"lifetime", 1000},
                          {"speed", 0.01},
                          {"sprite", "sprites/spark.svg"},
                          {"size", 0.1},
                          {"endColor", {1, 1, 1, 0}}}}}});
  nlohmann::json ui =
      nlohmann::json::parse(R"({"name":"Ui","components":[{"type":"Canvas"}],"children":[]})");
  // Each label lists one sprite, which the <sprite=0> tag written by updateControls refers to.
  // Without the list that tag would have no entry 0 to point at.
  for (int i = 0; i < 20; ++i)
    ui["children"].push_back(
        {{"name", "L" + std::to_string(i)},
         {"position", {-800 + 80 * i, 450}},
         {"components",
          {{{"type", "RectLayout"}, {"sizeDelta", {300, 60}}},
           {{"type", "Text"}, {"fontSize", 40}, {"sprites", {"sprites/icon_coin.svg"}}}}}});
  // The index is spliced into the name, the height and the fill path. Bar 2 sits at y = -420 and
  // its slider looks for Ui/Bar2/Fill, so renaming Ui, the bar or its child means changing that
  // path too.
  for (int i = 0; i < 4; ++i)
    ui["children"].push_back(nlohmann::json::parse(
        R"({"name":"Bar)" + std::to_string(i) + R"(","position":[0,)" + std::to_string(-300 - 60 * i) + R"(],
        "components":[{"type":"RectLayout","sizeDelta":[600,40]},{"type":"Image","sprite":"sprites/slider_bg.svg"},
                      {"type":"Slider","maxValue":10,"fill":"Ui/Bar)" +
        std::to_string(i) + R"(/Fill"}],
        "children":[{"name":"Fill","components":[{"type":"RectLayout","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},
                     {"type":"Image","sprite":"sprites/slider_fill.svg"}]}]})"));
  for (int i = 0; i < 6; ++i)
    ui["children"].push_back(nlohmann::json::parse(R"({"name":"B)" + std::to_string(i) + R"(","position":[)" +
                                                   std::to_string(-600 + 240 * i) + R"(,-450],
        "components":[{"type":"RectLayout","sizeDelta":[160,160]},{"type":"Image","sprite":"sprites/button.svg"},
                      {"type":"Button"}]})"));
  // push_back copies ui here, so children added to it after this line would not reach the scene.
  objects.push_back(ui);
  w.loadSceneFromJson({{"objects", objects}}, "Bench", 0);
  for (auto* t : w.findObjectsOfType<td::Text>()) l.labels.push_back(t);
  for (auto* s : w.findObjectsOfType<td::Slider>()) l.sliders.push_back(s);
  for (auto* p : w.findObjectsOfType<td::ParticleSystem>()) {
    p->emit(200);
    l.effects.push_back(p);
  }
  // This frame runs before timing starts. The two draw-only benchmarks step no frame of their own,
  // so it is the one frame their scene gets.
  w.frame(1 / 60.0);
  return l;
}

// What the game's per-frame code does to the interface: every label rewritten, bars moved.
void updateControls(Level& l, int frame) {
  // Even labels get a number that changes each frame: label 4 in frame 3 reads 1007. Odd ones get
  // rich text with a colour and a sprite, its value running from 0 to 9.5 in halves, 3.5 in frame
  // 7.
  for (size_t i = 0; i < l.labels.size(); ++i) {
    if (i % 2 == 0)
      l.labels[i]->setText(td::formatInt(1000 + frame + static_cast<int>(i)));
    else
      l.labels[i]->setText("<#FFF533>" + td::formatShortest(static_cast<float>(frame % 20) * 0.5f) +
                           "</color><sprite=0>");
  }
  // The remainder runs from 0 to 10, the sliders' full range given maxValue 10. In frame 9 the
  // four values are 9, 10, 0 and 1.
  for (size_t i = 0; i < l.sliders.size(); ++i) l.sliders[i]->setValue(static_cast<float>((frame + i) % 11));
}

void BM_FrameWithControlsAndDrawList(benchmark::State& state) {
  Level l = buildLevel();
  int frame = 0;
  for (auto _ : state) {
    updateControls(l, frame++);
    l.world->frame(1 / 60.0);
    benchmark::DoNotOptimize(l.world->service<td::RenderService>().drawList().commands.data());
  }
  state.counters["commands"] =
      static_cast<double>(l.world->service<td::RenderService>().drawList().commands.size());
  // Reads both effects by index, so buildLevel has to keep making at least two particle systems.
  state.counters["particles"] = l.effects[0]->particleCount() + l.effects[1]->particleCount();
}
BENCHMARK(BM_FrameWithControlsAndDrawList)->Unit(benchmark::kMicrosecond);

void BM_DrawListBuildOnly(benchmark::State& state) {
  Level l = buildLevel();
  td::RenderService& r = l.world->service<td::RenderService>();
  for (auto _ : state) {
    // Rebuilds the list from an unchanged world, leaving out the label updates and the world step
    // that the benchmark above includes.
    r.draw();
    benchmark::DoNotOptimize(r.drawList().commands.data());
  }
  state.counters["commands"] = static_cast<double>(r.drawList().commands.size());
}
BENCHMARK(BM_DrawListBuildOnly)->Unit(benchmark::kMicrosecond);

// The view across the whole level: every sprite on screen.
void BM_DrawListBuildAllInView(benchmark::State& state) {
  Level l = buildLevel();
  // Eight times the size in the scene's JSON, set before the timed loop. The camera is used
  // without a null check, so the level must keep its main camera.
  td::Camera::main(*l.world)->size = 40;
  td::RenderService& r = l.world->service<td::RenderService>();
  for (auto _ : state) {
    r.draw();
    benchmark::DoNotOptimize(r.drawList().commands.data());
  }
  state.counters["commands"] = static_cast<double>(r.drawList().commands.size());
}
BENCHMARK(BM_DrawListBuildAllInView)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
