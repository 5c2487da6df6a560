#include "apps/tugdoll/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>

#include "platform/core/world.h"

namespace {

template <class T>
bool parseNumber(const std::string& s, T& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

void parseSize(const std::string& option, const std::string& s, int& w, int& h) {
  const auto x = s.find('x');
  if (x == std::string::npos || !parseNumber(s.substr(0, x), w) || !parseNumber(s.substr(x + 1), h))
    throw UsageError(option + " " + s + ": expects WIDTHxHEIGHT in pixels, e.g. 1920x1080");
  if (w < 16 || h < 16 || w > 16384 || h > 16384)
    throw UsageError(option + " " + s + ": each side must be between 16 and 16384 pixels");
}

std::string oneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv, const std::string& defaultContent) {
  CommandLine cl;
  CLI::App app{"Tugdoll: drag the ragdoll through the level. Without --headless it opens the game window."};
  app.name("tugdoll");
  std::string frames, dt, seed, screen, window, trace;
  app.add_flag("--headless", cl.headless, "Run without a window: fixed frame time, scripted input, trace");
  app.add_option("--scene", cl.scene, "Scene to load after the first frame of build index 0 (index or name)");
  app.add_option("--frames", frames, "Frames to run (headless default 600; with a window: quit after N)");
  app.add_option("--dt", dt, "Frame time of every frame in seconds (headless default 1/60)");
  app.add_option("--seed", seed, "Seed of the game's random numbers (headless default 1)");
  app.add_option("--screen", screen, "Screen size the game lays out for, WxH (default 1920x1080)");
  app.add_option("--data-dir", cl.dataDir, "Private data folder (default: the per-user data folder)");
  app.add_option("--input", cl.input, "Headless: timed input script");
  app.add_option("--trace", trace, "Headless: print one JSON line per frame with these objects (NAME,NAME...)");
  app.add_option("--content", cl.contentDir, "Content folder")->default_str(defaultContent);
  app.add_option("--font", cl.font, "Font file for text (default DejaVu Sans)");
  app.add_option("--window", window, "Window size in points, WxH (default 1280x720)");
  app.add_flag("--software-renderer", cl.softwareRenderer, "Draw without the graphics card");
  app.add_flag("--mute", cl.mute, "Open no audio output");
  app.add_flag("--overlay", cl.overlay, "Start with the debug overlay (F3) shown");
  app.add_option("--screenshot", cl.screenshot, "")->group("");  // the desktop smoke test's
  cl.contentDir = defaultContent;
  // A repeated option takes its last value, so scripts can append overrides.
  for (CLI::Option* o : app.get_options()) o->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    cl.help = true;
    cl.helpText = app.help();
    return cl;
  } catch (const CLI::ParseError& e) {
    throw UsageError(oneLine(e.what()));
  }

  if (!frames.empty()) {
    long long n = 0;
    if (!parseNumber(frames, n) || n < 0) throw UsageError("--frames " + frames + ": expects a whole number of frames, 0 or more");
    cl.frames = n;
  }
  if (!dt.empty()) {
    double v = 0;
    if (!parseNumber(dt, v) || !std::isfinite(v) || v <= 0 || v > td::World::kMaxFrameTime)
      throw UsageError("--dt " + dt + ": expects a frame time in seconds, above 0 and at most 1/3 (the longest frame the game runs)");
    cl.dt = v;
  }
  if (!seed.empty()) {
    uint64_t v = 0;
    if (!parseNumber(seed, v)) throw UsageError("--seed " + seed + ": expects a whole number from 0 to 18446744073709551615");
    cl.seed = v;
  }
  if (!screen.empty()) parseSize("--screen", screen, cl.screenWidth, cl.screenHeight);
  if (!window.empty()) parseSize("--window", window, cl.windowWidth, cl.windowHeight);
  if (!trace.empty()) {
    size_t start = 0;
    while (start <= trace.size()) {
      size_t end = trace.find(',', start);
      if (end == std::string::npos) end = trace.size();
      std::string name = trace.substr(start, end - start);
      if (name.empty()) throw UsageError("--trace " + trace + ": expects object names separated by commas, found an empty one");
      cl.trace.push_back(std::move(name));
      start = end + 1;
    }
  }
  if (cl.scene && cl.scene->empty()) throw UsageError("--scene: expects a build index or a scene name");
  if (cl.dataDir && cl.dataDir->empty()) throw UsageError("--data-dir: expects a folder");
  if (cl.contentDir.empty()) throw UsageError("--content: expects a folder");

  if (!cl.headless) {
    if (cl.input) throw UsageError("--input: needs --headless (the window takes the mouse and touches)");
    if (!cl.trace.empty()) throw UsageError("--trace: needs --headless");
    if (cl.screenshot && !cl.frames) throw UsageError("--screenshot: needs --frames N, the frame to take it after");
  } else {
    if (cl.screenshot) throw UsageError("--screenshot: there is no window with --headless");
  }
  return cl;
}
