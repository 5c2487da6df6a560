// SDL events into td::Input: the left mouse button and fingers as the pointer and touches, window
// positions mapped through the letterbox into reference screen pixels, keys by their key code (the
// Android back key as 27, like Escape).
#pragma once

#include <SDL.h>

#include <map>

#include "platform/backend/sdl/letterbox.h"
#include "platform/input/input.h"

namespace td {

/// What an event says of the app's place on the screen.
enum class AppMove { kNone, kToBackground, kToForeground };
/// Android's will/did enter the background and a minimised window go to the background; their
/// counterparts and a restored window come back.
AppMove appMoveOf(const SDL_Event& e);

class SdlInput {
 public:
  /// Where positions go: window points → output pixels (`pixelRatio`) → reference pixels (`box`).
  void setMapping(Vec2 windowSize, Vec2 pixelRatio, const Letterbox& box) {
    windowSize_ = windowSize;
    pixelRatio_ = pixelRatio;
    box_ = box;
  }
  /// Feeds the event if it is input; false for events of other kinds.
  bool feed(const SDL_Event& e, Input& input);

  /// Window points to reference pixels.
  Vec2 toReference(Vec2 windowPoint) const {
    return box_.toReference({windowPoint.x * pixelRatio_.x, windowPoint.y * pixelRatio_.y});
  }

 private:
  int touchId(SDL_FingerID finger, bool create);

  Vec2 windowSize_{1920, 1080};
  Vec2 pixelRatio_{1, 1};
  Letterbox box_;
  struct Finger {
    int id;    // SDL's ids are large; the game sees small ones
    Vec2 pos;  // last position, reference pixels
  };
  std::map<SDL_FingerID, Finger> fingers_;
  bool leftHeld_ = false;
};

}  // namespace td
