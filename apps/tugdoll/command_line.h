// The command line of the game and its headless runner. Parsing is separate from running so that tests
// can check every refusal without starting the game.
//
//   tugdoll [--headless] [--scene INDEX|NAME] [--frames N] [--dt SECONDS] [--seed N] [--screen WxH]
//           [--data-dir DIR] [--input FILE] [--trace NAME[,NAME...]]
//           [--adverts watch|close|fail] [--content DIR] [--font FILE]
//           [--window WxH] [--software-renderer] [--mute] [--overlay] [--record FILE]
//           [--fullscreen]
//   tugdoll --check-content [--content DIR]
//   tugdoll --version
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

/// A bad argument; one line that names it.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  bool headless = false;
  bool checkContent = false;
  bool help = false;
  bool version = false;
  std::string helpText;
  std::optional<std::string> scene;
  std::optional<long long> frames;  // headless default 600; the window runs until closed
  std::optional<double> dt;         // headless default 1/60; the window uses the clock
  std::optional<uint64_t> seed;     // headless default 1; the window seeds from the clock
  int screenWidth = 1920, screenHeight = 1080;
  std::optional<std::string> dataDir;
  std::optional<std::string> input;
  std::vector<std::string> trace;
  std::optional<std::string> adverts;  // headless: watch, close or fail
  std::string contentDir;
  std::optional<std::string> font;
  // Window only.
  std::optional<std::string> record;  // the input script to write
  std::optional<std::string> screenshot;
  int windowWidth = 1280, windowHeight = 720;
  bool softwareRenderer = false;
  bool mute = false;
  bool fullscreen = false;
  bool overlay = false;
};

/// Throws UsageError. `defaultContent` is the content folder of the source tree.
CommandLine parseCommandLine(int argc, const char* const* argv, const std::string& defaultContent);
