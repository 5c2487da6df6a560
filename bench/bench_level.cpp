// A real level frame against the physics library's step of that same world: each level of the build
// list opened as a player opens it (main menu, then the level), run headless one step per frame while
// the ragdoll rests and while a scripted drag swings it about. The floor is the time inside the
// library's own step during those frames; the ratio is frame over floor. The draw list, which a headless
// run does not build, is timed on its own as a window builds it.
//
//   bench-level [--frames N] [--level NAME]... [--phase rest|drag] [--draw-list] [--quiet]
//
// --draw-list builds the list in every frame, as a window does.
//
// Under callgrind (scripts/bench_level_callgrind.sh) the same program counts instructions instead.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "apps/tugdoll/game_setup.h"
#include "bench/level_drag.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kStep = 0.02;  // one physics step per frame, so a frame and a step compare one to one

struct Options {
  int frames = 1500;
  std::vector<std::string> levels;
  std::string phase;  // empty: both
  bool quiet = false;
  bool drawList = false;
};

[[noreturn]] void usage(const std::string& what) {
  std::fprintf(stderr, "bench-level: %s\n", what.c_str());
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(a + ": needs a value");
      return argv[++i];
    };
    if (a == "--frames") {
      o.frames = std::atoi(value().c_str());
      if (o.frames < 1) usage("--frames: expects a whole number above 0");
    } else if (a == "--level") {
      o.levels.push_back(value());
    } else if (a == "--phase") {
      o.phase = value();
      if (o.phase != "rest" && o.phase != "drag") usage("--phase: expects rest or drag");
    } else if (a == "--draw-list") {
      o.drawList = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else {
      usage("unknown argument " + a);
    }
  }
  return o;
}

struct Figures {
  double frameSeconds = 0, librarySeconds = 0, drawListSeconds = 0;
  uint64_t steps = 0;
  int frames = 0;
};

Figures run(td::World& w, int frames, bool drag) {
  auto& physics = w.service<td::PhysicsWorld>();
  auto& render = w.service<td::RenderService>();
  benchlevel::Drag script(w);
  Figures f;
  const double libraryBefore = physics.librarySeconds();
  const uint64_t stepsBefore = physics.stepsTaken();
  for (int i = 0; i < frames; ++i) {
    if (drag) script.beforeFrame(i);
    const auto t0 = Clock::now();
    CALLGRIND_TOGGLE_COLLECT;  // under callgrind only the measured frames count
    w.frame(kStep);
    CALLGRIND_TOGGLE_COLLECT;
    const auto t1 = Clock::now();
    f.frameSeconds += std::chrono::duration<double>(t1 - t0).count();
    if (w.failed()) usage("the level failed: " + w.failure());
  }
  f.librarySeconds = physics.librarySeconds() - libraryBefore;
  f.steps = physics.stepsTaken() - stepsBefore;
  f.frames = frames;
  // What a window adds: the list built from the same state, a frame's worth at a time.
  const int lists = std::min(frames, 200);
  const bool wanted = render.drawListWanted();
  render.setDrawListWanted(true);
  const auto t0 = Clock::now();
  for (int i = 0; i < lists; ++i) render.draw();
  f.drawListSeconds = std::chrono::duration<double>(Clock::now() - t0).count() * frames / lists;
  render.setDrawListWanted(wanted);
  return f;
}

void report(const std::string& level, const char* phase, const Figures& f) {
  const double frame = f.frameSeconds / f.frames * 1e6, step = f.librarySeconds / f.frames * 1e6;
  const double list = f.drawListSeconds / f.frames * 1e6;
  std::printf(
      "%-9s %-5s frame %8.1f us  library step %8.1f us  (%llu steps)  ratio frame/step %5.2f"
      "  draw list %6.1f us = %4.2f x step  real time x %.0f\n",
      level.c_str(), phase, frame, step, static_cast<unsigned long long>(f.steps),
      step > 0 ? frame / step : 0.0, list, step > 0 ? list / step : 0.0, kStep * 1e6 / frame);
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  const auto data = std::filesystem::temp_directory_path() / ("bench-level-" + std::to_string(::getpid()));
  PersistanceManager::waitForEachSave = false;  // saves go to the writer thread, as in the game
  GameSetup setup;
  setup.contentDir = TUGDOLL_CONTENT_DIR;
  setup.dataDir = data.string();
  std::vector<std::string> levels = o.levels;
  if (levels.empty()) {
    auto probe = makeGameWorld(setup);
    for (const td::SceneEntry& e : probe->buildList())
      if (e.name.rfind("Level ", 0) == 0 && levels.size() < 2) levels.push_back(e.name);
    probe.reset();
    tearDownGame();
  }
  int status = 0;
  for (const std::string& level : levels) {
    setup.scene = level;
    std::unique_ptr<td::World> w;
    try {
      w = setUpGame(setup);
    } catch (const SetupError& e) {
      usage(e.what());
    }
    w->service<td::RenderService>().setDrawListWanted(o.drawList);
    for (int i = 0; i < 100; ++i) w->frame(kStep);  // the level opens and the ragdoll lands
    if (w->activeSceneName() != level) usage(level + ": did not open");
    if (o.phase.empty() || o.phase == "rest") {
      const Figures f = run(*w, o.frames, false);
      if (!o.quiet) report(level, "rest", f);
    }
    if (o.phase.empty() || o.phase == "drag") {
      const Figures f = run(*w, o.frames, true);
      if (!o.quiet) report(level, "drag", f);
    }
    w.reset();
    tearDownGame();
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return status;
}
