#include "platform/input/input.h"

#include <algorithm>

namespace td {

void Input::feedPointerDown(Vec2 p) {
  tell({Fed::PointerDown, p});
  queue_.push_back({Event::Down, flip(p)});
}
void Input::feedPointerMove(Vec2 p) {
  tell({Fed::PointerMove, p});
  queue_.push_back({Event::Move, flip(p)});
}
void Input::feedPointerUp() {
  tell({Fed::PointerUp, {}});
  queue_.push_back({Event::Up, {}});
}
void Input::feedKey(int key) {
  tell({Fed::Key, {}, key});
  queue_.push_back({Event::Key, {}, key});
}
void Input::feedTouch(int id, TouchPhase phase, Vec2 p) {
  tell({Fed::Touch, p, 0, id, phase});
  Event e{Event::TouchEv, flip(p)};
  e.id = id;
  e.phase = phase;
  queue_.push_back(e);
}

void Input::input() {
  pressed_ = released_ = false;
  keysDown_.clear();
  // Touches that ended last frame are gone; the rest stand still unless they move now.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (auto& t : touches_) t.phase = TouchPhase::Stationary;

  const bool wasHeld = held_;
  bool sawDown = false;
  for (const Event& e : queue_) {
    switch (e.kind) {
      case Event::Down:
        sawDown = true;
        mouseHeld_ = true;
        position_ = e.pos;
        break;
      case Event::Move:
        position_ = e.pos;
        break;
      case Event::Up:
        mouseHeld_ = false;
        break;
      case Event::Key:
        keysDown_.insert(e.key);
        break;
      case Event::TouchEv: {
        auto it =
            std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.id; });
        if (e.phase == TouchPhase::Began || it == touches_.end()) {
          if (it == touches_.end()) {
            touches_.push_back({e.id, e.pos, TouchPhase::Began});
            it = touches_.end() - 1;
          }
          it->phase = e.phase == TouchPhase::Ended ? TouchPhase::Ended : TouchPhase::Began;
          if (e.phase == TouchPhase::Began) sawDown = true;
          it->position = e.pos;
        } else {
          it->position = e.pos;
          if (e.phase == TouchPhase::Ended || it->phase != TouchPhase::Began) it->phase = e.phase;
        }
        break;
      }
    }
  }
  queue_.clear();

  // The first finger is the primary pointer just like the left mouse button.
  const Touch* first = nullptr;
  for (const auto& t : touches_)
    if (t.phase != TouchPhase::Ended) {
      first = &t;
      break;
    }
  if (first) position_ = first->position;
  held_ = mouseHeld_ || first != nullptr;
  // A quick tap can go down and up between two frames: it still counts as a press and a release.
  pressed_ = (held_ && !wasHeld) || (sawDown && !wasHeld);
  released_ = !held_ && (wasHeld || sawDown);
}

}  // namespace td
