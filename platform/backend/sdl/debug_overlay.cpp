/*
 * Sums the timings handed to record() and publishes their averages about twice a second; summary()
 * formats the published values and draw() paints them above the window's bottom edge. The text
 * therefore stays the same between two publications, however often it is drawn.
 */
#include "platform/backend/sdl/debug_overlay.h"

#include <algorithm>
#include <cstdio>

#include "platform/backend/sdl/draw_list_renderer.h"
#include "platform/core/world.h"

namespace td {

void DebugOverlay::record(double frame, double game, double physics, double draw) {
  // Follows the latest call alone, while an unknown time adds 0 to the sum so that the negative
  // marker can't lower the average.
  physicsKnown_ = physics >= 0;
  const double v[4] = {frame, game, physics >= 0 ? physics : 0, draw};
  for (int i = 0; i < 4; ++i) acc_[i] += v[i];
  ++count_;
  // Measured in summed frame time, not calls: at 16 ms a frame, the 32nd call reaches 0.512 s and
  // publishes, giving 62.5 fps.
  if (acc_[0] >= 0.5) {
    for (int i = 0; i < 4; ++i) {
      shown_[i] = acc_[i] / count_;
      acc_[i] = 0;
    }
    count_ = 0;
  }
}

std::string DebugOverlay::summary() const {
  char buf[160];
  // Still zero until the first averages are published, hence the guard against dividing by it.
  const double fps = shown_[0] > 0 ? 1.0 / shown_[0] : 0;
  if (physicsKnown_)
    std::snprintf(buf, sizeof buf, "%.1f fps   frame %.2f ms   game %.2f ms   physics %.2f ms   draw %.2f ms",
                  fps, shown_[0] * 1e3, shown_[1] * 1e3, shown_[2] * 1e3, shown_[3] * 1e3);
  else
    std::snprintf(buf, sizeof buf, "%.1f fps   frame %.2f ms   game %.2f ms   draw %.2f ms", fps,
                  shown_[0] * 1e3, shown_[1] * 1e3, shown_[3] * 1e3);
  return buf;
}

void DebugOverlay::draw(DrawListRenderer& r, World& world, Vec2 output) {
  if (!visible_) return;
  const std::string line = summary();
  const std::string scene =
      "scene " + std::to_string(world.activeSceneIndex()) + " \"" + world.activeSceneName() + "\"";
  // A small translucent strip in the bottom left corner: the levels keep their coins, title and
  // buttons along the top and their power-ups in the bottom right.
  const float px = 15, lineHeight = px * 1.3f, pad = 5;
  const float w = std::max(r.fonts().width(line, px), r.fonts().width(scene, px)) + 2 * pad;
  const float h = 2 * lineHeight + 2 * pad;
  const float top = output.y - h;
  const SDL_FPoint bg[4] = {{0, top}, {w, top}, {w, output.y}, {0, output.y}};
  // Drawn before the texts, which would otherwise lie under the strip.
  r.fillQuad(bg, {0, 0, 0, 140});
  r.text(scene, {pad, top + pad}, px, {255, 245, 51, 255});
  r.text(line, {pad, top + pad + lineHeight}, px, {255, 255, 255, 255});
}

}  // namespace td
