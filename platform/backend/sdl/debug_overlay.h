// The F3 overlay: frames per second and where the frame's time goes, in a small strip at the bottom
// left of the window, drawn over the game in window pixels.
#pragma once

#include <string>

#include "platform/core/math.h"

namespace td {

class DrawListRenderer;
class World;

class DebugOverlay {
 public:
  void toggle() { visible_ = !visible_; }
  bool visible() const { return visible_; }
  /// One frame's measures, in seconds: the whole frame (wall clock), the game's part, its physics part
  /// (negative when unknown) and drawing.
  void record(double frame, double game, double physics, double draw);
  /// Draws the strip into an output of `output` pixels.
  void draw(DrawListRenderer& r, World& world, Vec2 output);
  /// The overlay's text lines as shown (tests read them).
  std::string summary() const;

 private:
  bool visible_ = false;
  // Averages over about half a second, so the numbers can be read.
  double acc_[4] = {0, 0, 0, 0};
  int count_ = 0;
  double shown_[4] = {0, 0, 0, 0};
  bool physicsKnown_ = false;
};

}  // namespace td
