// A real level in a 1920 x 1080 window with the software renderer, as the game runs it: Level 1 opened
// from the main menu (the time from the request to the first presented frame of the level, sprites
// rasterised, and the memory resident then), then played with the scripted drag, each frame the game's
// frame, its draw list, the draw and the present (and the most memory resident by then, menu included).
// The last frame's list is then drawn again and again on
// its own: the backend's floor for that picture, which the played frame is compared with. Needs a
// display (scripts/bench.sh runs it under Xvfb); the figures in the README come from `taskset -c 2,3`.
//
//   bench-level-sdl [--level NAME] [--frames N]
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "apps/tugdoll/game_setup.h"
#include "apps/tugdoll/render_hookup.h"
#include "bench/level_drag.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "platform/backend/sdl/draw_list_renderer.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/render/render_service.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench-level-sdl: %s\n", what.c_str());
  std::exit(2);
}

double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The most this process has held resident so far (what `/usr/bin/time -f %M` reports of the game).
double peakResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string level = "Level 1";
  int frames = 600;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) fail(a + ": needs a value");
    if (a == "--level") {
      level = argv[++i];
    } else if (a == "--frames") {
      frames = std::atoi(argv[++i]);
      if (frames < 1) fail("--frames: expects a whole number above 0");
    } else {
      fail("unknown argument " + a);
    }
  }
  if (!std::getenv("DISPLAY")) fail("no display: run under Xvfb (scripts/bench.sh does)");

  const auto data =
      std::filesystem::temp_directory_path() / ("bench-level-sdl-" + std::to_string(::getpid()));
  PersistanceManager::waitForEachSave = false;
  GameSetup setup;
  setup.contentDir = TUGDOLL_CONTENT_DIR;
  setup.dataDir = data.string();
  std::unique_ptr<td::World> world;
  std::unique_ptr<td::SdlWindow> window;
  std::unique_ptr<td::DrawListRenderer> renderer;
  try {
    world = setUpGame(setup);
    td::WindowOptions w;
    w.software = true;
    w.vsync = false;  // measure drawing, not the display's refresh
    w.width = 1920;
    w.height = 1080;
    window = std::make_unique<td::SdlWindow>(w);
    renderer = std::make_unique<td::DrawListRenderer>(
        window->renderer(), world->content(),
        td::FontSet::load(world->content(), td::kContentFont, std::string("content/") + td::kContentFont),
        nullptr);
  } catch (const std::exception& e) {
    fail(e.what());
  }
  drawBetweenSteps(*world);
  const td::DrawList& list = world->service<td::RenderService>().drawList();
  const double dt = 1.0 / 60;
  std::string shownScene;
  auto frame = [&] {
    world->frame(dt);
    if (world->failed()) fail(world->failure());
    if (world->activeSceneName() != shownScene) {  // as the game's window does
      shownScene = world->activeSceneName();
      renderer->images().sceneChanged();
    }
    renderer->draw(list);
    SDL_RenderPresent(window->renderer());
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  };
  for (int i = 0; i < 30; ++i) frame();  // the main menu, drawn

  const auto opening = Clock::now();
  world->loadScene(level);
  for (int i = 0; i < 10 && world->activeSceneName() != level; ++i) frame();
  if (world->activeSceneName() != level) fail(level + ": did not open");
  frame();  // its first frame, every sprite it shows rasterised
  const double openSeconds = seconds(opening);
  const double resident = residentMegabytes();

  benchlevel::Drag drag(*world);
  for (int i = 0; i < 60; ++i) frame();  // the ragdoll lands
  const auto played = Clock::now();
  for (int i = 0; i < frames; ++i) {
    drag.beforeFrame(i);
    frame();
  }
  const double playSeconds = seconds(played);
  const double peakResident = peakResidentMegabytes();  // before the frame drawn alone adds its own

  const td::DrawList recorded = list;
  const auto alone = Clock::now();
  for (int i = 0; i < frames; ++i) {
    renderer->draw(recorded);
    SDL_RenderPresent(window->renderer());
  }
  const double aloneSeconds = seconds(alone);

  std::printf("%s at 1920x1080, %s renderer: opened in %.0f ms, %.0f MB resident then, %.0f MB peak\n",
              level.c_str(), window->rendererName().c_str(), openSeconds * 1000, resident, peakResident);
  std::printf(
      "played with a drag: %.1f fps (%.2f ms a frame); its recorded frame drawn alone: %.1f fps; "
      "ratio %.2f\n",
      frames / playSeconds, playSeconds / frames * 1000, frames / aloneSeconds, playSeconds / aloneSeconds);
  renderer.reset();
  window.reset();
  world.reset();
  tearDownGame();
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return 0;
}
