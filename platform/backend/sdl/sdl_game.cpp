#include "platform/backend/sdl/sdl_game.h"

#include <memory>
#include <thread>

#include "platform/audio/audio_service.h"
#include "platform/audio/openal_audio_device.h"
#include "platform/backend/sdl/debug_overlay.h"
#include "platform/backend/sdl/draw_list_renderer.h"
#include "platform/backend/sdl/sdl_error.h"
#include "platform/backend/sdl/sdl_input.h"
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
  Uint64 stepsDone = 0;
};

double seconds(Uint64 ticks) {
  return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Without vsync the loop keeps the display's cadence itself: each frame starts one refresh after the
// one before on the performance counter, so frame times stay even instead of rounding to milliseconds.
class FramePacer {
 public:
  explicit FramePacer(SDL_Window* window) {
    int hz = 60;
    SDL_DisplayMode mode;
    if (const int d = SDL_GetWindowDisplayIndex(window);
        d >= 0 && SDL_GetCurrentDisplayMode(d, &mode) == 0 && mode.refresh_rate > 0)
      hz = mode.refresh_rate;
    period_ = SDL_GetPerformanceFrequency() / static_cast<Uint64>(hz);
  }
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
    world.log().write("Audio: " + why + "; the game goes on without sound");
    audio.setDevice(std::make_unique<HeadlessAudioDevice>(false));
  }
}

SdlGameResult SdlGame::run(World& world, const SdlGameOptions& options, const DrawListSource& drawList,
                           const TextMetricsSink& metrics, const OverlaySource& overlaySource) {
  SdlGameResult result;
  auto log = [&world](std::string_view l) { world.log().write(l); };
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<DrawListRenderer> renderer;
  try {
    window = std::make_unique<SdlWindow>(options.window, log);
    renderer =
        std::make_unique<DrawListRenderer>(window->renderer(), options.contentDir, options.fontFile, log);
  } catch (const SdlError& e) {
    result.ok = false;
    result.error = e.what();
    return result;
  }
  // A window plays sound unless the caller already chose an output.
  if (options.audio && world.service<AudioService>().recorder()) openAudioOutput(world, false);
  if (metrics) metrics(world, renderer->makeTextMetrics());

  Input& input = world.service<Input>();
  SdlInput events;
  DebugOverlay overlay;
  if (options.overlay) overlay.toggle();
  StepClock& clock = world.service<StepClock>();
  DrawList empty, extra;
  FramePacer pacer(window->window());

  Uint64 last = SDL_GetPerformanceCounter();
  while (!world.quitRequested()) {
    const Vec2 win = window->windowSize(), out = window->outputSize();
    const Vec2 ratio{win.x > 0 ? out.x / win.x : 1, win.y > 0 ? out.y / win.y : 1};
    events.setMapping(win, ratio, Letterbox::fit(out, input.screenSize()));

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      const AppMove move = appMoveOf(e);
      if (move == AppMove::kToBackground) world.enterBackground();
      if (move == AppMove::kToForeground) world.enterForeground();
      if (e.type == SDL_QUIT)
        world.quit();
      else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat)
        overlay.toggle();
      else
        events.feed(e, input);
    }
    if (options.stop && options.stop()) world.quit();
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
    overlay.record(seconds(SDL_GetPerformanceCounter() - start), seconds(gameEnd - start), steps,
                   seconds(drawEnd - gameEnd));
    if (isLastFrame) {
      world.quit();
      break;
    }
    // The software renderer accepts the vsync flag but presents at once, so it is paced here too.
    if ((!window->vsync() || window->softwareRenderer()) && !options.fixedDt) pacer.waitAfter(start);
  }
  return result;
}

}  // namespace td
