// Input as the game reads it: the primary pointer, touches and keys, fed by a backend each frame.
//
// Backends call the feed functions as events arrive; the engine's input phase turns them into this
// frame's state, so "went down this frame" holds for exactly one frame.
#pragma once

#include <functional>
#include <set>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/system.h"

namespace td {

class World;

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int id = 0;
  Vec2 position;  // screen pixels, origin at the bottom left
  TouchPhase phase = TouchPhase::Began;
};

class Input final : public System {
 public:
  static constexpr ServicePlace kPlace = ServicePlace::Input;
  static constexpr int kBack = 27;  // Escape, and the Android back key

  explicit Input(World& world) : world_(world) {}

  // What the game reads. Screen positions are in pixels with the origin at the bottom left.
  /// The primary pointer (left mouse button or first finger) is held.
  bool pointerHeld() const { return held_; }
  bool pointerPressedThisFrame() const { return pressed_; }
  bool pointerReleasedThisFrame() const { return released_; }
  Vec2 pointerPosition() const { return position_; }
  const std::vector<Touch>& touches() const { return touches_; }
  bool keyDown(int key) const { return keysDown_.count(key) != 0; }
  Vec2 screenSize() const { return screen_; }

  // What backends and scripts feed. Positions are pixels with the origin at the top left, as windows
  // and touch screens report them.
  void setScreenSize(Vec2 size) { screen_ = size; }
  void feedPointerDown(Vec2 topLeftPos);
  void feedPointerMove(Vec2 topLeftPos);
  void feedPointerUp();
  void feedKey(int key);
  void feedTouch(int id, TouchPhase phase, Vec2 topLeftPos);

  /// One feed call as it came in, for recording a run.
  struct Fed {
    enum Kind { PointerDown, PointerMove, PointerUp, Key, Touch } kind = PointerDown;
    Vec2 position;  // pixels, origin at the top left, as fed
    int key = 0;
    int touchId = 0;
    TouchPhase phase = TouchPhase::Began;
  };
  /// Hears every feed call from now on (an empty function stops it).
  void setFeedListener(std::function<void(const Fed&)> listener) { listener_ = std::move(listener); }

  void input() override;

 private:
  struct Event {
    enum Kind { Down, Move, Up, Key, TouchEv } kind;
    Vec2 pos;
    int key = 0;
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
  };
  Vec2 flip(Vec2 p) const { return {p.x, screen_.y - p.y}; }
  void tell(const Fed& f) const {
    if (listener_) listener_(f);
  }

  World& world_;
  Vec2 screen_{1920, 1080};
  std::vector<Event> queue_;
  bool held_ = false, pressed_ = false, released_ = false;
  bool mouseHeld_ = false;
  Vec2 position_;
  std::vector<Touch> touches_;
  std::set<int> keysDown_;
  std::function<void(const Fed&)> listener_;
};

}  // namespace td
