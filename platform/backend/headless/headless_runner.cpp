#include "platform/backend/headless/headless_runner.h"

#include <ostream>

#include "platform/backend/headless/trace_writer.h"
#include "platform/core/world.h"

namespace td {

HeadlessResult HeadlessRunner::run(World& world, const HeadlessOptions& options, std::ostream& trace) {
  HeadlessResult result;
  const TraceWriter writer(options.trace);
  Input& input = world.service<Input>();
  for (long long f = 1; f <= options.frames && !world.quitRequested() && !(options.stop && options.stop());
       ++f) {
    options.input.feed(world.time().frameCount + 1, input, &world);
    try {
      world.frame(options.dt);
    } catch (const std::exception& e) {
      world.fail(e.what());
    }
    ++result.framesRun;
    if (!options.trace.empty()) trace << writer.line(world) << '\n';
    if (world.failed()) {
      result.ok = false;
      result.error = "frame " + std::to_string(world.time().frameCount) + ": " + world.failure();
      return result;
    }
  }
  trace.flush();
  return result;
}

}  // namespace td
