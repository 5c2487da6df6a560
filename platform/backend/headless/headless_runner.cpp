/*
 * Drives a world frame by frame without a window. Each turn feeds the scripted input, runs the
 * frame, writes the trace line and then checks for failure. Taps are resolved by name just before
 * their frame runs, so they land where the object is at that moment.
 */
#include "platform/backend/headless/headless_runner.h"

#include <ostream>

#include "platform/backend/headless/trace_writer.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_service.h"

namespace td {

namespace {

// The screen point (pixels, top left) of a tap on an interface object or on a world object in view.
Vec2 tapPoint(World& world, const std::string& target) {
  Object* o = world.find(target);
  if (!o) throw std::runtime_error("no active object of that name");
  const Vec2 screen = world.service<Input>().screenSize();
  Vec2 at;
  UiNode node;
  float scale = 1;
  if (auto* ui = world.findService<UiService>(); ui && ui->layoutOf(*o, node, scale)) {
    // An interface object's centre goes from its own space to the canvas and is then scaled to
    // screen pixels.
    at = node.toCanvas.apply(node.local.center()) * scale;
  } else {
    Camera* camera = Camera::main(world);
    if (!camera) throw std::runtime_error("not on an interface and no camera sees the world");
    at = camera->worldToScreenPoint(o->transform().position()).xy();
  }
  if (at.x < 0 || at.y < 0 || at.x > screen.x || at.y > screen.y)
    throw std::runtime_error("its centre is off the screen");
  // Both branches measure y from the bottom, while input counts from the top: on a screen 1080
  // high, y 300 becomes 780.
  return {at.x, screen.y - at.y};
}

}  // namespace

HeadlessResult HeadlessRunner::run(World& world, const HeadlessOptions& options, std::ostream& trace) {
  HeadlessResult result;
  const TraceWriter writer(options.trace);
  Input& input = world.service<Input>();
  for (long long f = 1; f <= options.frames && !world.quitRequested() && !(options.stop && options.stop());
       ++f) {
    try {
      // The frame about to run is one past the count so far. A script error here ends the run
      // before the frame is counted.
      options.input.feed(world.time().frameCount + 1, input, &world,
                         [&](const std::string& target) { return tapPoint(world, target); });
    } catch (const InputScriptError& e) {
      result.ok = false;
      result.error = e.what();
      return result;
    }
    try {
      world.frame(options.dt);
    } catch (const std::exception& e) {
      // An exception becomes a world failure, so both kinds of error leave through the one check
      // below, after the failing frame has been counted and traced.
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
