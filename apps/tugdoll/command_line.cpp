/*
 * Turns the arguments into a checked CommandLine or throws a UsageError that names the option at
 * fault. CLI11 stores flags and plain text straight into the result, while numbers, sizes and
 * lists arrive as local strings that strict helpers convert afterwards. Rules between options come
 * last, when every value is known. Options with a mode-dependent default stay empty when not
 * given, so the caller can choose the default and the rules can tell whether an option was used. A
 * request for help returns before any of these checks.
 */
#include "apps/tugdoll/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>

#include "platform/core/world.h"

namespace {

// Succeeds only if the whole string is one number. from_chars skips no spaces and takes no leading
// plus, and the end test refuses leftovers as in "60x". Overflow is an error too, as is a minus
// sign when T is unsigned. For a double, "inf" and "nan" do parse, so callers must test for them.
template <class T>
bool parseNumber(const std::string& s, T& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Seconds as a number or a fraction ("1/60").
bool parseSeconds(const std::string& s, double& out) {
  const auto slash = s.find('/');
  if (slash == std::string::npos) return parseNumber(s, out);
  double num = 0, den = 0;
  // Both halves must be complete numbers. In "1/2/3" the split is at the first slash, so "2/3"
  // fails as a denominator. Zero is refused before the division.
  if (!parseNumber(s.substr(0, slash), num) || !parseNumber(s.substr(slash + 1), den) || den == 0)
    return false;
  out = num / den;
  return true;
}

// Splits at the first small "x", so "1920x1080" gives 1920 and 1080. The limits are inclusive. w
// and h may already be overwritten when this throws, which does no harm because the caller's
// half-filled result is dropped.
void parseSize(const std::string& option, const std::string& s, int& w, int& h) {
  const auto x = s.find('x');
  if (x == std::string::npos || !parseNumber(s.substr(0, x), w) || !parseNumber(s.substr(x + 1), h))
    throw UsageError(option + " " + s + ": expects WIDTHxHEIGHT in pixels, e.g. 1920x1080");
  if (w < 16 || h < 16 || w > 16384 || h > 16384)
    throw UsageError(option + " " + s + ": each side must be between 16 and 16384 pixels");
}

// Besides joining the lines, it trims the spaces that a message's final line break would leave
// behind.
std::string oneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Breaks a description into lines that fit beside the option names in a 100-column terminal (the help
// indents each new line under the first). A "[default: ...]" stays on one line.
std::string wrap(const std::string& text) {
  constexpr size_t kWidth = 70;
  std::vector<std::string> words;
  // Counts open square brackets. A space splits words only at depth 0, so "[default: 1280x720]"
  // stays one word, inner space included. An unclosed bracket would glue the rest of the text into
  // one word.
  int depth = 0;
  for (char c : text) {
    if (c == ' ' && depth == 0) {
      words.emplace_back();
      continue;
    }
    if (words.empty()) words.emplace_back();
    depth += c == '[' ? 1 : c == ']' ? -1 : 0;
    words.back() += c;
  }
  std::string out;
  size_t lineLength = 0;
  for (const std::string& w : words) {
    // The 1 stands for the joining space. After 64 characters a word of 5 still fits, 64 + 1 + 5 =
    // 70; after 65 it starts a new line. A word longer than 70 is not cut but gets a line to
    // itself.
    if (lineLength > 0 && lineLength + 1 + w.size() > kWidth) {
      out += '\n';
      lineLength = 0;
    } else if (lineLength > 0) {
      out += ' ';
      ++lineLength;
    }
    out += w;
    lineLength += w.size();
  }
  return out;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv, const std::string& defaultContent) {
  CommandLine cl;
  CLI::App app{"Tugdoll: drag the ragdoll through the level. Without --headless it opens the game window."};
  app.name("tugdoll");
  // Raw text of the options converted after parsing; an empty string here means that the option
  // was not given.
  std::string frames, dt, seed, screen, window, trace;
  // Defaults stand in the description, as "[default: ...]": several differ between the window and the
  // headless run.
  app.add_flag("--headless", cl.headless,
               wrap("Run without a window: a fixed frame time, scripted input, a per-frame trace"));
  app.add_flag(
      "--check-content", cl.checkContent,
      wrap("Load every scene of the build list with every template, sprite, sound and animation it names; "
           "print each problem on one line and exit, 1 if there was one"));
  app.add_option("--scene", cl.scene,
                 wrap("Scene to load after the first frame of the main menu (build index 0)"))
      ->type_name("INDEX|NAME");
  app.add_option("--frames", frames,
                 wrap("Frames to run, then quit [default: 600 headless; the window runs until closed]"))
      ->type_name("N");
  app.add_option(
         "--dt", dt,
         wrap("Length of every frame, above 0 and at most 1/3, in seconds or as a fraction such as 1/60 "
              "[default: 1/60 headless; the window uses the clock]"))
      ->type_name("SECONDS");
  app.add_option(
         "--seed", seed,
         wrap("Seed of the game's random numbers [default: 1 headless; the window seeds from the clock]"))
      ->type_name("N");
  app.add_option(
         "--screen", screen,
         wrap("The game's screen: the size in pixels that the interface is laid out for, whatever the "
              "window's size [default: 1920x1080]"))
      ->type_name("WxH");
  app.add_option(
         "--window", window,
         wrap("Size of the desktop window in points; the game's screen (--screen) is scaled to fit in it, "
              "with bars where their shapes differ [default: 1280x720]"))
      ->type_name("WxH");
  app.add_option(
         "--data-dir", cl.dataDir,
         wrap("Private data folder; the saves go into its folder GameData [default: the per-user data "
              "folder]"))
      ->type_name("DIR");
  app.add_option("--input", cl.input, wrap("Headless: timed input script"))->type_name("FILE");
  std::string adverts;
  app.add_option("--adverts", adverts,
                 wrap("Headless: what happens to every advert: watched to the end, closed early, or none "
                      "loads [default: watch]"))
      ->type_name("watch|close|fail");
  app.add_option("--trace", trace,
                 wrap("Headless or --record: print one JSON line per frame with these objects; PATH/* "
                      "stands for the direct children of PATH"))
      ->type_name("NAME[,NAME...]");
  app.add_option("--content", cl.contentDir, wrap("Content folder [default: " + defaultContent + "]"))
      ->type_name("DIR");
  app.add_option("--font", cl.font, wrap("Font file for text [default: DejaVu Sans]"))->type_name("FILE");
  app.add_flag("--software-renderer", cl.softwareRenderer, wrap("Draw without the graphics card"));
  app.add_flag("--mute", cl.mute, wrap("Open no audio output"));
  app.add_flag("--fullscreen", cl.fullscreen, wrap("Start filling the display; F11 switches"));
  app.add_flag("--overlay", cl.overlay, wrap("Start with the debug overlay (F3) shown"));
  app.add_option("--record", cl.record,
                 wrap("Window: write the player's input as an input script for --input, at 1/60 s per frame; "
                      "the run to record starts afresh (default seed, fresh save) when the first level "
                      "loads"))
      ->type_name("FILE");
  // An ordinary flag, unlike --help: parsing goes on, and the checks below still apply to the
  // other options.
  app.add_flag("--version", cl.version, wrap("Print the version and stop"));
  // CLI11 leaves an option with an empty group name out of the help.
  app.add_option("--screenshot", cl.screenshot, "")->group("");  // the desktop smoke test's
  // Set before parsing, so that --content overwrites it.
  cl.contentDir = defaultContent;
  // A repeated option takes its last value, so scripts can append overrides.
  for (CLI::Option* o : app.get_options()) o->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  try {
    // The help request derives from ParseError, so its handler has to come first.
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
    // The signed type lets "-5" parse, so it is the comparison that refuses it. 0 frames is valid.
    if (!parseNumber(frames, n) || n < 0)
      throw UsageError("--frames " + frames + ": expects a whole number of frames, 0 or more");
    cl.frames = n;
  }
  if (!dt.empty()) {
    // Seconds, or a fraction such as 1/60 as the proofs of the levels are replayed.
    double v = 0;
    // The isfinite test is needed because "nan" parses as a number and compares false with both
    // bounds, so it would otherwise pass. For "1/60", v is about 0.0167 and is accepted.
    if (!parseSeconds(dt, v) || !std::isfinite(v) || v <= 0 || v > td::World::kMaxFrameTime)
      throw UsageError(
          "--dt " + dt +
          ": expects a frame time in seconds, above 0 and at most 1/3 (the longest frame the game runs)");
    cl.dt = v;
  }
  if (!seed.empty()) {
    uint64_t v = 0;
    // from_chars takes no minus sign for an unsigned type, so "-1" is refused instead of wrapping
    // to the largest seed.
    if (!parseNumber(seed, v))
      throw UsageError("--seed " + seed + ": expects a whole number from 0 to 18446744073709551615");
    cl.seed = v;
  }
  if (!screen.empty()) parseSize("--screen", screen, cl.screenWidth, cl.screenHeight);
  if (!window.empty()) parseSize("--window", window, cl.windowWidth, cl.windowHeight);
  if (!trace.empty()) {
    size_t start = 0;
    // The <= gives a trailing comma its empty last name: for "A," the second round starts at 2,
    // the size, and is refused. For "A" start becomes 2, past the size of 1, and the loop ends.
    while (start <= trace.size()) {
      size_t end = trace.find(',', start);
      if (end == std::string::npos) end = trace.size();
      std::string name = trace.substr(start, end - start);
      if (name.empty())
        throw UsageError("--trace " + trace +
                         ": expects object names separated by commas, found an empty one");
      cl.trace.push_back(std::move(name));
      start = end + 1;
    }
  }
  if (!adverts.empty()) {
    if (adverts != "watch" && adverts != "close" && adverts != "fail")
      throw UsageError("--adverts " + adverts + ": expects watch, close or fail");
    cl.adverts = adverts;
  }
  // An option given with an empty value differs from one not given: the optional is set, but its
  // text is empty.
  if (cl.scene && cl.scene->empty()) throw UsageError("--scene: expects a build index or a scene name");
  if (cl.dataDir && cl.dataDir->empty()) throw UsageError("--data-dir: expects a folder");
  if (cl.contentDir.empty()) throw UsageError("--content: expects a folder");

  if (cl.checkContent && cl.headless)
    throw UsageError("--check-content: runs no game, so it takes no --headless");
  // A recording is meant to be replayed at a fixed frame time with the default seed, so options
  // that would change either are refused rather than ignored.
  if (cl.record) {
    if (cl.record->empty()) throw UsageError("--record: expects a file");
    if (cl.headless) throw UsageError("--record: needs the window, not --headless");
    if (cl.dt) throw UsageError("--record: runs at 1/60 s per frame, as the replay does; leave out --dt");
    if (cl.seed) throw UsageError("--record: the recorded run uses the default seed; leave out --seed");
  }
  // cl.record together with --headless was refused above, so --trace here needs only one of the
  // two to be present.
  if (!cl.headless) {
    if (cl.input) throw UsageError("--input: needs --headless (the window takes the mouse and touches)");
    if (!cl.trace.empty() && !cl.record) throw UsageError("--trace: needs --headless or --record");
    if (cl.adverts) throw UsageError("--adverts: needs --headless (the window shows its own adverts)");
    // The frame count decides when the picture is taken, and a window run without --frames has no
    // last frame to use.
    if (cl.screenshot && !cl.frames)
      throw UsageError("--screenshot: needs --frames N, the frame to take it after");
  } else {
    if (cl.screenshot) throw UsageError("--screenshot: there is no window with --headless");
    if (cl.fullscreen) throw UsageError("--fullscreen: there is no window with --headless");
  }
  return cl;
}
