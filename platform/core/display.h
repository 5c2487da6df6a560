// How the game's view is shown: fullscreen or in a window. The game asks; the window backend follows at
// the next frame (and F11 asks too), so game code never touches the window itself.
#pragma once

#include "platform/core/system.h"

namespace td {

class World;

class Display final : public System {
 public:
  static constexpr ServicePlace kPlace = ServicePlace::Library;
  explicit Display(World&) {}
  bool fullscreen() const { return fullscreen_; }
  void setFullscreen(bool f) { fullscreen_ = f; }

 private:
  bool fullscreen_ = false;
};

}  // namespace td
