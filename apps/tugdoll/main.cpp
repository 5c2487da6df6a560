// tugdoll: the game window, or with --headless the same game at a fixed frame time with scripted input
// and a per-frame trace, for tests and tools.
#include <SDL_filesystem.h>

#include <chrono>
#include <cstdio>
#include <iostream>

#include "apps/tugdoll/command_line.h"
#include "apps/tugdoll/content_check.h"
#include "apps/tugdoll/content_root.h"
#include "apps/tugdoll/game_setup.h"
#include "apps/tugdoll/physics_overlay.h"
#include "apps/tugdoll/record_session.h"
#include "apps/tugdoll/render_hookup.h"
#include "apps/tugdoll/stop_signals.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "game/persistence/binary_serializer.h"
#include "platform/ads/ad_service.h"
#include "platform/ads/desktop_ad_provider.h"
#include "platform/ads/headless_ad_provider.h"
#include "platform/backend/headless/headless_runner.h"
#include "platform/backend/sdl/platform_log.h"
#include "platform/backend/sdl/sdl_content.h"
#include "platform/backend/sdl/sdl_game.h"
#include "platform/render/render_service.h"
#include "platform/storage/log_file.h"

#ifndef TUGDOLL_CONTENT_DIR
#define TUGDOLL_CONTENT_DIR "content"
#endif
#ifndef TUGDOLL_INSTALLED_CONTENT
#define TUGDOLL_INSTALLED_CONTENT "../share/tugdoll/content"
#endif

namespace {

// Beside the program first, so that an installed or moved copy never reads the source tree's.
std::string defaultContentRoot() {
  std::string programDir;
  // SDL gives a null pointer when it cannot tell the folder; programDir then stays empty and only
  // the source tree's folder is tried. The text is SDL's allocation, so it is copied and given
  // back with SDL_free.
  if (char* base = SDL_GetBasePath()) {
    programDir = base;
    SDL_free(base);
  }
  return findContentRoot(contentRootCandidates(programDir, TUGDOLL_INSTALLED_CONTENT, TUGDOLL_CONTENT_DIR));
}

// Returns the exit code so that callers can report and leave in one statement: 2 for a command
// line or input script that cannot be read, 1 for a failed set-up or run.
int fail(int code, const std::string& message) {
  std::fprintf(stderr, "tugdoll: %s\n", message.c_str());
  return code;
}

int runHeadless(const CommandLine& cl, GameSetup setup) {
  td::HeadlessOptions options;
  if (cl.frames) options.frames = *cl.frames;
  if (cl.dt) options.dt = *cl.dt;
  options.trace = cl.trace;
  options.stop = stopSignalled;
  try {
    // Loaded before the world is made, so a bad script ends the run before any scene starts.
    if (cl.input) options.input = td::InputScript::load(*cl.input);
  } catch (const td::InputScriptError& e) {
    return fail(2, e.what());
  }
  // The fixed default makes runs without --seed start alike; RecordSession gives its recorded
  // world the same 1.
  setup.seed = cl.seed.value_or(1);
  PersistanceManager::waitForEachSave = true;
  const auto adverts = td::HeadlessAdProvider::parseMode(cl.adverts.value_or("watch"));
  setup.beforeFirstScene = [adverts](td::World& w) {
    w.service<td::AdService>().setProvider(std::make_unique<td::HeadlessAdProvider>(w, *adverts));
  };
  std::unique_ptr<td::World> world;
  try {
    world = setUpGame(setup);
  } catch (const SetupError& e) {
    return fail(1, e.what());
  }
  // Nothing draws from the list here: the frame skips building it (and painting the interface).
  world->service<td::RenderService>().setDrawListWanted(false);
  const td::HeadlessResult result = td::HeadlessRunner::run(*world, options, std::cout);
  // After sync_with_stdio(false) std::cout keeps its own buffer, so the trace is flushed before
  // fail can write to stderr.
  std::cout.flush();
  if (result.ok) world->quit();  // the app ends as on a device: quit handlers save
  // The save store's log sink points at this world, so it is removed before the world goes, but
  // after the quit handlers have had their chance to log.
  tearDownGame();
  if (!result.ok) return fail(1, result.error);
  // Asked after quit, so that a failure recorded by a quit handler also gives code 1.
  if (world->failed()) return fail(1, world->failure());
  return 0;
}

int runContentCheck(const CommandLine& cl) {
  const ContentCheck check = checkContent(cl.contentDir);
  // A copy, because line breaks inside a problem are turned into spaces to keep one problem to one
  // line of stderr.
  for (std::string line : check.problems) {
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::printf("check-content: %s\n", check.summary.c_str());
  return check.problems.empty() ? 0 : 1;
}

td::SdlGameOptions windowOptions(const CommandLine& cl, const GameSetup& setup) {
  td::SdlGameOptions options;
  options.window.width = cl.windowWidth;
  options.window.height = cl.windowHeight;
  options.window.software = cl.softwareRenderer;
  if (cl.font) options.fontFile = *cl.font;
  options.frames = cl.frames.value_or(-1);
  options.fixedDt = cl.dt;
  options.screenshot = cl.screenshot.value_or("");
  options.overlay = cl.overlay;
  options.fullscreen = cl.fullscreen;
  options.referenceScreen = setup.screen;
  options.stop = stopSignalled;
  return options;
}

// Plays in the window through a RecordSession, which swaps the world after the first frame that
// ends with a level active. The callbacks hold the session by reference, so it must outlive
// SdlGame::run.
int runRecording(const CommandLine& cl, const GameSetup& setup) {
  PersistanceManager::waitForEachSave = true;  // as the replay does
  std::unique_ptr<RecordSession> session;
  try {
    session = std::make_unique<RecordSession>(*cl.record, setup, cl.trace);
  } catch (const SetupError& e) {
    return fail(1, e.what());
  }
  td::SdlGameOptions options = windowOptions(cl, setup);
  // Overrides --dt: the replay command RecordSession writes says --dt 1/60, and the script's frame
  // numbers fit only the same step.
  options.fixedDt = 1.0 / 60.0;
  options.realTime = true;
  drawBetweenSteps(session->firstWorld());
  options.nextWorld = [&session](td::World& w) {
    td::World* next = session->next(w);
    // The draw callbacks belong to one world, so a replacement needs its own; for an unchanged
    // world this sets the same ones again.
    if (next) drawBetweenSteps(*next);
    return next;
  };
  options.appMoved = [&session](bool toBackground) { session->appMoved(toBackground); };
  const td::SdlGameResult result =
      td::SdlGame::run(session->firstWorld(), options, drawListSource(), textMetricsSink(), physicsOverlay());
  session->finish();
  // A copy, because reset destroys the session that owns the text. The reset also removes the
  // temporary save folder and the log sink before the exit code is chosen.
  const std::string error = session->error();
  session.reset();
  if (!error.empty()) return fail(1, error);
  if (!result.ok) return fail(1, result.error);
  return 0;
}

int runWindow(const CommandLine& cl, GameSetup setup) {
  // Without --seed the clock's tick count is the seed, so window runs differ; the recorded world
  // of --record still gets seed 1.
  setup.seed =
      cl.seed.value_or(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const bool mute = cl.mute;
#if defined(__ANDROID__)
  // The content is packed in the app as its assets, which SDL opens by their relative paths.
  setup.contentDir.clear();
#endif
  // SDL's file streams read the content, also from inside an Android package.
  setup.content = std::make_shared<td::SdlContent>(setup.contentDir);
  const bool recording = cl.record.has_value();
  // Runs once per world: a recording calls it for the player's world and again for the recorded
  // one, so each gets its own log file, audio output and advert provider.
  setup.beforeFirstScene = [mute, recording](td::World& w) {
    td::echoToPlatformLog(w.log());
    // makeGameWorld has set this path by the time it calls the hook. The shared pointer captured
    // by the sink keeps the LogFile alive as long as the sink.
    auto file = std::make_shared<td::LogFile>(BinarySerializer::persistentDataPath);
    if (file->ok())
      w.log().addSink(
          [file](td::LogLevel level, std::string_view line) { file->write(td::logLevelName(level), line); });
    else
      w.log().write(td::LogLevel::Warning, "Log file: " + file->error() + "; the log goes on without it");
    td::openAudioOutput(w, mute);
    auto& ads = w.service<td::AdService>();
    // A recording replays headless, where an advert is watched at once: the window does the same.
    if (recording)
      ads.setProvider(std::make_unique<td::HeadlessAdProvider>(w, td::HeadlessAdProvider::Mode::Watch));
    else
      ads.setProvider(std::make_unique<td::DesktopAdProvider>(w, ads.settings()));
  };
  if (cl.record) return runRecording(cl, setup);
  std::unique_ptr<td::World> world;
  try {
    world = setUpGame(setup);
  } catch (const SetupError& e) {
    return fail(1, e.what());
  }
  drawBetweenSteps(*world);
  const td::SdlGameResult result = td::SdlGame::run(*world, windowOptions(cl, setup), drawListSource(),
                                                    textMetricsSink(), physicsOverlay());
  tearDownGame();
  if (!result.ok) return fail(1, result.error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl;
  try {
    cl = parseCommandLine(argc, argv, defaultContentRoot());
  } catch (const UsageError& e) {
    return fail(2, e.what());
  }
  if (cl.help) {
    std::cout << cl.helpText;
    return 0;
  }
  if (cl.version) {
    std::cout << "tugdoll " TUGDOLL_VERSION "\n";
    return 0;
  }
  // Comes before installStopSignals, so Ctrl-C ends a content check at once instead of only
  // raising the flag.
  if (cl.checkContent) return runContentCheck(cl);
  std::ios::sync_with_stdio(false);
  installStopSignals();
  GameSetup setup;
  setup.contentDir = cl.contentDir;
  setup.screen = {static_cast<float>(cl.screenWidth), static_cast<float>(cl.screenHeight)};
  setup.dataDir = cl.dataDir;
  setup.scene = cl.scene;
  return cl.headless ? runHeadless(cl, setup) : runWindow(cl, setup);
}
