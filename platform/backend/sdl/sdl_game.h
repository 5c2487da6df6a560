// The desktop frame loop: window events into the game, one world frame per displayed frame, the frame's
// draw list onto the window, the F3 overlay, and quitting through the world when the window closes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/sdl/sdl_window.h"
#include "platform/render/draw_list.h"

namespace td {

class World;

struct SdlGameOptions {
  WindowOptions window;
  std::string fontFile;           // a font file of the machine's; empty: the font in the world's content
  long long frames = -1;          // stop after this many frames; -1 runs until the window closes
  std::optional<double> fixedDt;  // every frame this long instead of the clock's time
  std::string screenshot;         // PNG written after the last frame (needs `frames`)
  bool audio = true;              // open the audio output (unless one is open already)
  bool overlay = false;           // start with the F3 overlay shown
  /// Keep to the display's pace even with `fixedDt` (a run played by hand at a fixed frame time).
  bool realTime = false;
  bool fullscreen = false;  // start filling the display (F11 switches)
  /// The game's reference screen; a window wider than it widens the screen to its own shape (no side
  /// bars on long phones), a narrower one keeps it and shows bars. Zero: the input's screen at the start.
  Vec2 referenceScreen{0, 0};
  /// Asked before each frame; true quits through the world, as closing the window does (a stop signal).
  std::function<bool()> stop;
  /// Called after each frame with the world that ran it; returns the world to go on with, which may be
  /// a new one (the caller ends the old one). nullptr ends the run.
  std::function<World*(World&)> nextWorld;
  /// Told when the app goes to the background (true) or comes back (false), before the world hears it.
  std::function<void(bool)> appMoved;
};

/// What the game drew this frame; nullptr draws the empty view.
using DrawListSource = std::function<const DrawList*(World&)>;
/// Extra drawing for the F3 overlay in the game's screen pixels (physics shapes, joint loads).
using OverlaySource = std::function<void(World&, DrawList&)>;
/// Called once the renderer's font exists, to hand its text measures to layout.
using TextMetricsSink = std::function<void(World&, std::unique_ptr<TextMetrics>)>;

struct SdlGameResult {
  bool ok = true;
  std::string error;  // one line
  long long frames = 0;
};

/// The game's screen for an output of this size: the reference, widened to the output's shape when the
/// output is wider (the height stays, so the interface keeps its size and its anchors).
Vec2 screenFor(Vec2 output, Vec2 reference);

/// Points the world's audio at the desktop's output (OpenAL), or at silence when muted or when there is
/// no output (said in one log line). Call before the first scene, so that sounds of its creation play.
void openAudioOutput(World& world, bool mute);
/// After the output went away: opens the default output again, or goes on silent; one log line.
void reopenAudioOutput(World& world);

class SdlGame {
 public:
  /// Runs the world until it quits (window closed or the game's quit). Never throws: a window that cannot
  /// open or a content error comes back in the result.
  static SdlGameResult run(World& world, const SdlGameOptions& options, const DrawListSource& drawList,
                           const TextMetricsSink& metrics = {}, const OverlaySource& overlay = {});
};

}  // namespace td
