// The headless frame loop: a fixed frame time, scripted input before each frame, an optional trace line
// after it, and a stop at the first content error. Same world, same options, same output.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/headless/input_script.h"

namespace td {

class World;

struct HeadlessOptions {
  long long frames = 600;
  double dt = 1.0 / 60.0;
  InputScript input;
  std::vector<std::string> trace;  // object names; empty: no trace
  /// Asked before each frame; true ends the run there, as the game's quit would (a stop signal).
  std::function<bool()> stop;
};

struct HeadlessResult {
  bool ok = true;
  long long framesRun = 0;
  std::string error;  // one line when !ok
};

class HeadlessRunner {
 public:
  /// Runs up to `options.frames` frames of a world that is set up and has its first scene; ends early
  /// when the game quits or `options.stop` says so. Writes the trace to `trace`. Never throws for bad
  /// content: the first error ends the run and comes back in the result.
  static HeadlessResult run(World& world, const HeadlessOptions& options, std::ostream& trace);
};

}  // namespace td
