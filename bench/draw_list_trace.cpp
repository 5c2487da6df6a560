// Every draw command of every frame, field by field, as a window would get them: the main menu and
// levels opened as a player opens them, at 60 frames a second over 50 physics steps a second with the
// bodies and camera drawn between their steps, the ragdoll dragged about as bench-level drags it.
// Floats are written exactly (hexadecimal, signed zeros kept), so two builds whose outputs differ in
// any byte send a window different commands. scripts/check_draw_lists.sh compares two builds.
//
//   draw-list-trace [--frames N] [--scene NAME]...   (600 frames of the main menu, Level 1, Level 2)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/tugdoll/game_setup.h"
#include "apps/tugdoll/render_hookup.h"
#include "bench/level_drag.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "platform/core/world.h"
#include "platform/render/render_service.h"

namespace {

[[noreturn]] void usage(const std::string& what) {
  std::fprintf(stderr, "draw-list-trace: %s\n", what.c_str());
  std::exit(2);
}

void put(float v) {
  std::printf(" %a", static_cast<double>(v));
}
void put(td::Vec2 v) {
  put(v.x);
  put(v.y);
}
void put(td::Color c) {
  put(c.r);
  put(c.g);
  put(c.b);
  put(c.a);
}

void write(const td::DrawCommand& c) {
  std::printf("%d %d [%s]", static_cast<int>(c.kind), c.layer, c.image.str().c_str());
  put(c.center);
  put(c.size);
  put(c.angle);
  std::printf(" %d%d", c.flipX, c.flipY);
  put(c.a);
  put(c.b);
  put(c.width);
  put(c.size1);
  put(c.color);
  put(c.color2);
  put(c.u0);
  put(c.v0);
  put(c.u1);
  put(c.v1);
  put(c.imagePixels);
  put(c.radial);
  std::printf(" %d %d", c.radialClockwise, c.clipped);
  put(c.clipMin);
  put(c.clipMax);
  std::printf(" \"");
  for (unsigned char ch : c.text) {
    if (ch < 0x20 || ch == '"' || ch == '\\')
      std::printf("\\x%02x", ch);
    else
      std::putchar(ch);
  }
  std::printf("\"\n");
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 600;
  std::vector<std::string> scenes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) usage(a + ": unknown, or needs a value");
    if (a == "--frames") {
      frames = std::atoi(argv[++i]);
      if (frames < 1) usage("--frames: expects a whole number above 0");
    } else if (a == "--scene") {
      scenes.push_back(argv[++i]);
    } else {
      usage("unknown argument " + a);
    }
  }
  if (scenes.empty()) scenes = {"Main Menu", "Level 1", "Level 2"};
  const auto data =
      std::filesystem::temp_directory_path() / ("draw-list-trace-" + std::to_string(::getpid()));
  PersistanceManager::waitForEachSave = true;  // saves land in the same frames every run
  GameSetup setup;
  setup.contentDir = TUGDOLL_CONTENT_DIR;
  setup.dataDir = data.string();
  for (const std::string& scene : scenes) {
    setup.scene = scene;
    std::unique_ptr<td::World> w;
    try {
      w = setUpGame(setup);
    } catch (const SetupError& e) {
      usage(e.what());
    }
    drawBetweenSteps(*w);
    benchlevel::Drag drag(*w);
    const td::DrawList& list = w->service<td::RenderService>().drawList();
    for (int f = 0; f < frames; ++f) {
      // The first seconds open the scene and let the ragdoll land, as a player waits.
      if (f >= 120) drag.beforeFrame(f - 120);
      w->frame(1.0 / 60.0);
      if (w->failed()) usage(scene + ": " + w->failure());
      std::printf("%s frame %d: %zu commands, screen", scene.c_str(), f, list.commands.size());
      put(list.screen);
      std::printf("\n");
      for (const td::DrawCommand& c : list.commands) write(c);
    }
    if (w->activeSceneName() != scene) usage(scene + ": did not open");
    w.reset();
    tearDownGame();
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return 0;
}
