// A real level in a 1920 x 1080 window with the software renderer, as the game runs it: Level 1 opened
// from the main menu (the time from the request to the first presented frame of the level, sprites
// rasterised, and the memory resident then), then played with the scripted drag, each frame the game's
// frame, its draw list, the draw and the present (and the most memory resident by then, menu included).
// Side by side with each played frame, the SDL calls it
// made are replayed with nothing but SDL on the same textures and presented: the floor, what SDL itself
// needs for that picture, which the played frame is compared with. Needs a display (scripts/bench.sh
// runs it under Xvfb); pin it to two cores, e.g. `taskset -c 2,3`.
//
//   bench-level-sdl [--level NAME] [--frames N] [--costliest N]
//
// --costliest N also lists the N calls of the last frame that take SDL longest, each drawn on its own.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/tugdoll/game_setup.h"
#include "apps/tugdoll/render_hookup.h"
#include "bench/level_drag.h"
#include "bench/sdl_call_record.h"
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
  int costliest = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) fail(a + ": needs a value");
    if (a == "--level") {
      level = argv[++i];
    } else if (a == "--frames") {
      frames = std::atoi(argv[++i]);
      if (frames < 1) fail("--frames: expects a whole number above 0");
    } else if (a == "--costliest") {
      costliest = std::atoi(argv[++i]);
      if (costliest < 1) fail("--costliest: expects a whole number above 0");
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
  sdlrecord::Frame calls;
  double playSeconds = 0, gameSeconds = 0, floorSeconds = 0;
  size_t callCount = 0;
  for (int i = 0; i < frames; ++i) {
    drag.beforeFrame(i);
    calls.clear();
    sdlrecord::record(&calls);
    const auto played = Clock::now();
    world->frame(dt);
    if (world->failed()) fail(world->failure());
    gameSeconds += seconds(played);
    renderer->draw(list);
    SDL_RenderPresent(window->renderer());
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    playSeconds += seconds(played);
    sdlrecord::record(nullptr);
    callCount += calls.calls.size();

    const auto floor = Clock::now();
    sdlrecord::replay(window->renderer(), calls);
    SDL_RenderPresent(window->renderer());
    floorSeconds += seconds(floor);
  }
  const double peakResident = peakResidentMegabytes();

  // The floor draws the same picture: one more frame, read back after each.
  auto pixels = [&] {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(window->renderer(), &w, &h);
    std::vector<Uint32> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (SDL_RenderReadPixels(window->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4) != 0)
      fail(std::string("cannot read the window back: ") + SDL_GetError());
    return out;
  };
  calls.clear();
  sdlrecord::record(&calls);
  world->frame(dt);
  renderer->draw(list);
  sdlrecord::record(nullptr);
  const std::vector<Uint32> drawn = pixels();
  SDL_RenderPresent(window->renderer());
  sdlrecord::replay(window->renderer(), calls);
  const std::vector<Uint32> replayed = pixels();
  SDL_RenderPresent(window->renderer());
  size_t differ = 0;
  for (size_t i = 0; i < drawn.size(); ++i) differ += drawn[i] != replayed[i];
  if (differ) fail("the replayed calls drew " + std::to_string(differ) + " pixels unlike the game's frame");

  std::printf("%s at 1920x1080, %s renderer: opened in %.0f ms, %.0f MB resident then, %.0f MB peak\n",
              level.c_str(), window->rendererName().c_str(), openSeconds * 1000, resident, peakResident);
  const double n = frames;
  std::printf(
      "played with a drag: %.1f fps (%.2f ms a frame: the game and its draw list %.2f, drawing and "
      "presenting %.2f)\n"
      "floor, its SDL calls (%.0f a frame) replayed bare: %.1f fps (%.2f ms a frame); ratio %.2f\n",
      n / playSeconds, playSeconds / n * 1000, gameSeconds / n * 1000, (playSeconds - gameSeconds) / n * 1000,
      static_cast<double>(callCount) / n, n / floorSeconds, floorSeconds / n * 1000,
      playSeconds / floorSeconds);
  if (costliest > 0) {
    std::vector<std::pair<double, size_t>> cost(calls.calls.size());
    for (size_t k = 0; k < cost.size(); ++k) cost[k].second = k;
    for (int round = 0; round < 20; ++round)
      for (size_t k = 0; k < cost.size(); ++k) {
        const auto t = Clock::now();
        sdlrecord::replayOne(window->renderer(), calls, k);
        cost[k].first += seconds(t) / 20;
      }
    std::sort(cost.begin(), cost.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    double total = 0;
    for (const auto& c : cost) total += c.first;
    std::printf("the last frame's calls, each drawn alone: %.2f ms in all; the costliest:\n", total * 1000);
    for (size_t k = 0; k < cost.size() && k < static_cast<size_t>(costliest); ++k)
      std::printf("%7.3f ms  #%-4zu %s\n", cost[k].first * 1000, cost[k].second,
                  sdlrecord::describe(calls, cost[k].second).c_str());
  }
  renderer.reset();
  window.reset();
  world.reset();
  tearDownGame();
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return 0;
}
