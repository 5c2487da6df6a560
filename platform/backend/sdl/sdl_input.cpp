/*
 * Turns SDL events into game input and into moves of the app to the background or back. feed()
 * maps positions through the values last given to setMapping, so those must be current before
 * events are fed. Held fingers and the left button are remembered between events, which lets a
 * loss of focus release them all.
 */
#include "platform/backend/sdl/sdl_input.h"

#include <algorithm>

namespace td {

AppMove appMoveOf(const SDL_Event& e) {
  switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      return AppMove::kToBackground;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      return AppMove::kToForeground;
    case SDL_WINDOWEVENT:
      // Another window taking the keyboard counts as leaving: the game pauses and saves.
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        return AppMove::kToBackground;
      if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        return AppMove::kToForeground;
      return AppMove::kNone;
    default:
      return AppMove::kNone;
  }
}

// Returns the id already given to a finger or, with `create`, registers it under the lowest free
// one: with 0 and 1 held and 0 lifted, the next finger gets 0. Without `create` an unknown finger
// gives -1.
int SdlInput::touchId(SDL_FingerID finger, bool create) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second.id;
  if (!create) return -1;
  // The lowest id not in use, as phones number their fingers.
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& p) { return p.second.id == id; }))
    ++id;
  fingers_[finger] = {id, {}};
  return id;
}

bool SdlInput::feed(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // A mouse event made from a touch is swallowed, as the finger events already report it.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      leftHeld_ = true;
      input.feedPointerDown(toReference({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      // Brings the pointer to the release point first, since feedPointerUp carries no position.
      if (leftHeld_)
        input.feedPointerMove(toReference({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
      leftHeld_ = false;
      input.feedPointerUp();
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      input.feedPointerMove(toReference({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const int id = touchId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) return true;  // a finger that went down before the window saw it
      // SDL gives finger positions as fractions of the window: 0.5 of 1920 is 960 points.
      const Vec2 point{e.tfinger.x * windowSize_.x, e.tfinger.y * windowSize_.y};
      const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
      const Vec2 pos = toReference(point);
      fingers_[e.tfinger.fingerId].pos = pos;
      input.feedTouch(id, phase, pos);
      // Erased only after the Ended touch is fed; this frees the id for the next finger.
      if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
      return true;
    }
    case SDL_KEYDOWN:
      if (e.key.repeat) return true;
      if (e.key.keysym.sym == SDLK_AC_BACK || e.key.keysym.sym == SDLK_ESCAPE)
        input.feedKey(Input::kBack);
      else
        input.feedKey(static_cast<int>(e.key.keysym.sym));
      return true;
    case SDL_WINDOWEVENT:
      // A window that loses focus never hears of the release: let go of everything it holds.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        if (leftHeld_) input.feedPointerUp();
        leftHeld_ = false;
        for (auto& [sdlId, f] : fingers_) input.feedTouch(f.id, TouchPhase::Ended, f.pos);
        fingers_.clear();
      }
      // False even after releasing, because a window event is not input itself.
      return false;
    default:
      return false;
  }
}

}  // namespace td
