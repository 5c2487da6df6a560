/*
 * Runs a world in a window: run() opens the window, font and renderer, then repeats one cycle per
 * frame. Each cycle matches fullscreen and screen size to the window, feeds events, advances the
 * world, draws its list with the overlay on top, presents, and waits if pacing is needed.
 * Positions are mapped with sizes taken before the events are polled, and the screenshot is taken
 * before presenting. The current world can change between frames, so its services are looked up
 * anew in each cycle. Audio falls back to a silent device when no output opens.
 */
#include "platform/backend/sdl/sdl_game.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "platform/audio/audio_service.h"
#include "platform/audio/openal_audio_device.h"
#include "platform/backend/sdl/debug_overlay.h"
#include "platform/backend/sdl/draw_list_renderer.h"
#include "platform/backend/sdl/sdl_error.h"
#include "platform/backend/sdl/sdl_input.h"
#include "platform/core/display.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace td {

namespace {

// Notes when the frame's physics steps are over: after the simulation of the last step, or after the
// input phase in a frame without steps.
class StepClock final : public System {
 public:
  static constexpr ServicePlace kPlace = ServicePlace::Timing;
  explicit StepClock(World&) {}
  void input() override { stepsDone = SDL_GetPerformanceCounter(); }
  void simulate(double) override { stepsDone = SDL_GetPerformanceCounter(); }
  // A value from before the frame's start means that neither phase ran in it; run() then records
  // -1.
  Uint64 stepsDone = 0;
};

constexpr const char* kWindowIcon = "sprites/app_icon.svg";

double seconds(Uint64 ticks) {
  return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Without vsync the loop keeps the display's cadence itself: each frame starts one refresh after the
// one before on the performance counter, so frame times stay even instead of rounding to milliseconds.
class FramePacer {
 public:
  // Falls back to 60 Hz when the display's mode or rate is unknown. The period is in whole counter
  // ticks: 10,000,000 per second at 60 Hz gives 166,666.
  explicit FramePacer(SDL_Window* window) {
    int hz = 60;
    SDL_DisplayMode mode;
    if (const int d = SDL_GetWindowDisplayIndex(window);
        d >= 0 && SDL_GetCurrentDisplayMode(d, &mode) == 0 && mode.refresh_rate > 0)
      hz = mode.refresh_rate;
    period_ = SDL_GetPerformanceFrequency() / static_cast<Uint64>(hz);
  }
  // Only the first call uses frameStart; later marks advance by one period from the last mark, so
  // small errors in waking do not add up. With 12.5 ms left it sleeps 11 ms and yields through the
  // rest, since SDL_Delay may wake late.
  void waitAfter(Uint64 frameStart) {
    next_ = next_ == 0 ? frameStart + period_ : next_ + period_;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now >= next_) {  // behind: go on at once, and count the cadence from here
      next_ = now;
      return;
    }
    // Sleep whole milliseconds short of the mark, then wait out the rest on the counter.
    if (const double left = seconds(next_ - now); left > 0.002)
      SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
    while (SDL_GetPerformanceCounter() < next_) std::this_thread::yield();
  }

 private:
  Uint64 period_ = 0;
  Uint64 next_ = 0;
};

}  // namespace

// Widens only. An output of 2400 x 1000 against 1920 x 1080 has aspect 2.4, so the screen becomes
// 2592 x 1080; 800 x 600 keeps the reference. The negated comparisons also send NaN sizes to the
// fallback.
Vec2 screenFor(Vec2 output, Vec2 reference) {
  if (!(output.x > 0) || !(output.y > 0) || !(reference.y > 0)) return reference;
  const float aspect = output.x / output.y;
  if (aspect <= reference.x / reference.y) return reference;
  return {std::round(reference.y * aspect), reference.y};
}

void openAudioOutput(World& world, bool mute) {
  AudioService& audio = world.service<AudioService>();
  if (mute) {
    audio.setDevice(std::make_unique<HeadlessAudioDevice>(false));
    return;
  }
  std::string why;
  auto device = OpenAlAudioDevice::open(why, [&world](std::string_view l) { world.log().write(l); });
  if (device) {
    audio.setDevice(std::move(device));
  } else {
    world.log().write(LogLevel::Warning, "Audio: " + why + "; the game goes on without sound");
    audio.setDevice(std::make_unique<HeadlessAudioDevice>(false));
  }
}

void reopenAudioOutput(World& world) {
  // Another output may be there now (the speakers after a headset); without one the game goes on muted.
  std::string why;
  auto device = OpenAlAudioDevice::open(why, [&world](std::string_view l) { world.log().write(l); });
  if (device) {
    world.log().write("Audio: the output device went away; the sound goes to the default one now");
    world.service<AudioService>().setDevice(std::move(device));
  } else {
    world.log().write(LogLevel::Warning,
                      "Audio: the output device went away (" + why + "); the game goes on without sound");
    world.service<AudioService>().setDevice(std::make_unique<HeadlessAudioDevice>(false));
  }
}

SdlGameResult SdlGame::run(World& firstWorld, const SdlGameOptions& options, const DrawListSource& drawList,
                           const TextMetricsSink& metrics, const OverlaySource& overlaySource) {
  SdlGameResult result;
  World* current = &firstWorld;
  // Reads `current` at each call, so lines follow a change of world and are dropped once it is
  // null, also while the window and renderer are torn down.
  auto log = [&current](std::string_view l) {
    if (current) current->log().write(l);
  };
  // Declared before the renderer, so destroyed after it: the renderer draws through this window's
  // SDL renderer.
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<DrawListRenderer> renderer;
  try {
    window = std::make_unique<SdlWindow>(options.window, log);
    std::shared_ptr<FontSet> fonts;
    if (options.fontFile.empty()) {
      fonts = FontSet::load(firstWorld.content(), kContentFont, std::string("content/") + kContentFont);
    } else {
      const std::filesystem::path file(options.fontFile);
      fonts = FontSet::load(FolderContent(file.parent_path()), file.filename().string(), options.fontFile);
    }
    renderer =
        std::make_unique<DrawListRenderer>(window->renderer(), firstWorld.content(), std::move(fonts), log);
  } catch (const SdlError& e) {
    result.ok = false;
    result.error = e.what();
    return result;
  }
  // The icon is optional: a missing file is passed over and a bad one only logged.
  if (const std::optional<std::string> icon = firstWorld.content().read(kWindowIcon)) {
    std::string why;
    if (!window->setIcon(*icon, why)) log(std::string("Window icon content/") + kWindowIcon + ": " + why);
  }
  // A window plays sound unless the caller already chose an output.
  const auto hookUp = [&](World& w) {
    if (options.audio && w.service<AudioService>().recorder()) openAudioOutput(w, false);
    if (metrics) metrics(w, renderer->makeTextMetrics());
  };
  hookUp(firstWorld);

  SdlInput events;
  DebugOverlay overlay;
  if (options.overlay) overlay.toggle();
  DrawList empty, extra;
  FramePacer pacer(window->window());
  std::string shownScene;

  if (options.fullscreen) firstWorld.service<Display>().setFullscreen(true);
  // Taken once, before the loop overwrites the input's screen size; read inside it, a widened
  // screen would become the new reference and never narrow again.
  const Vec2 reference =
      options.referenceScreen.x > 0 ? options.referenceScreen : firstWorld.service<Input>().screenSize();

  Uint64 last = SDL_GetPerformanceCounter();
  while (current && !current->quitRequested()) {
    World& world = *current;
    Input& input = world.service<Input>();
    StepClock& clock = world.service<StepClock>();
    Display& display = world.service<Display>();
    // The Display holds the wish, the window the fact. After a failed switch the wish is set back,
    // or the switch would be tried and logged again in each frame.
    if (display.fullscreen() != window->fullscreen()) {
      std::string why;
      if (!window->setFullscreen(display.fullscreen(), why)) {
        log("Window: cannot switch fullscreen (" + why + ")");
        display.setFullscreen(window->fullscreen());
      }
    }
    const Vec2 win = window->windowSize(), out = window->outputSize();
    const Vec2 screen = screenFor(out, reference);
    if (screen != input.screenSize()) input.setScreenSize(screen);
    // Output pixels per window point: 1920 pixels over 960 points give 2. A zero-sized window
    // gives 1 instead of a division by zero.
    const Vec2 ratio{win.x > 0 ? out.x / win.x : 1, win.y > 0 ? out.y / win.y : 1};
    events.setMapping(win, ratio, Letterbox::fit(out, input.screenSize()));

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      // One departure can produce several events (will and did, minimised and focus lost), and
      // each one is passed on, so the receivers can hear the same move repeatedly.
      const AppMove move = appMoveOf(e);
      if (move != AppMove::kNone && options.appMoved) options.appMoved(move == AppMove::kToBackground);
      if (move == AppMove::kToBackground) world.enterBackground();
      if (move == AppMove::kToForeground) world.enterForeground();
      // A reset loses texture contents, so the cached textures must go before the next draw.
      if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
        renderer->images().dropTextures();
        renderer->texts().dropTextures();
      }
      if (e.type == SDL_QUIT)
        world.quit();
      else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat)
        overlay.toggle();
      else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat)
        display.setFullscreen(!display.fullscreen());
      else
        events.feed(e, input);
    }
    if (world.service<AudioService>().device().lost()) reopenAudioOutput(world);
    if (options.stop && options.stop()) world.quit();
    // Leaves before the frame, so a quit from an event or stop() is neither simulated nor counted.
    if (world.quitRequested()) break;

    const Uint64 start = SDL_GetPerformanceCounter();
    const double dt = options.fixedDt ? *options.fixedDt : seconds(start - last);
    last = start;
    try {
      world.frame(dt);
    } catch (const std::exception& ex) {
      world.fail(ex.what());
    }
    const Uint64 gameEnd = SDL_GetPerformanceCounter();
    ++result.frames;
    if (world.failed()) {
      result.ok = false;
      result.error = "frame " + std::to_string(world.time().frameCount) + ": " + world.failure();
      break;
    }

    const DrawList* list = drawList ? drawList(world) : nullptr;
    if (!list) {
      empty.screen = input.screenSize();
      list = &empty;
    }
    if (world.activeSceneName() != shownScene) {
      shownScene = world.activeSceneName();
      renderer->images().sceneChanged();
    }
    renderer->draw(*list);
    if (overlay.visible() && overlaySource) {
      extra.commands.clear();
      extra.screen = list->screen;
      overlaySource(world, extra);
      renderer->drawOver(extra);
    }
    overlay.draw(*renderer, world, window->outputSize());
    const Uint64 drawEnd = SDL_GetPerformanceCounter();

    const bool isLastFrame = options.frames >= 0 && result.frames >= options.frames;
    if (isLastFrame && !options.screenshot.empty()) {
      std::string why;
      if (!window->saveScreenshot(options.screenshot, why)) {
        result.ok = false;
        result.error = "--screenshot " + options.screenshot + ": " + why;
      }
    }
    SDL_RenderPresent(window->renderer());
    const double steps = clock.stepsDone >= start ? seconds(clock.stepsDone - start) : -1;
    // Taken after presenting and before pacing, so a vsync wait inside the present counts but the
    // pacer's does not. The overlay is already drawn by now, so these numbers can show in the next
    // frame at the earliest.
    overlay.record(seconds(SDL_GetPerformanceCounter() - start), seconds(gameEnd - start), steps,
                   seconds(drawEnd - gameEnd));
    if (isLastFrame) {
      world.quit();
      break;
    }
    // The software renderer accepts the vsync flag but presents at once, so it is paced here too; a run
    // played by hand at a fixed frame time keeps the display's pace as well.
    if (((!window->vsync() || window->softwareRenderer()) && !options.fixedDt) || options.realTime)
      pacer.waitAfter(start);
    // `world` and the services fetched from it must not be touched after this call, as the caller
    // may have ended that world.
    if (options.nextWorld) {
      World* next = options.nextWorld(world);
      if (!next) {
        current = nullptr;  // the caller may have ended the world already
        break;
      }
      if (next != current) {
        current = next;
        hookUp(*current);
        // Without this, the new world's own Display state could switch the window in the next
        // cycle.
        current->service<Display>().setFullscreen(window->fullscreen());
      }
    }
  }
  return result;
}

}  // namespace td
