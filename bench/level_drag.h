// The scripted drag the level benchmarks play: the pointer on the character's torso, round and round
// in a wide circle, let go, a rest, again.
#pragma once

#include <cmath>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace benchlevel {

class Drag {
 public:
  explicit Drag(td::World& w) : world_(w), input_(w.service<td::Input>()) {}
  void beforeFrame(int f) {
    const int t = f % 150;
    if (t == 0) {
      if (td::Vec2 at; torsoOnScreen(at)) {
        centre_ = at;
        input_.feedPointerDown(at);
      }
    } else if (t < 110 && input_.pointerHeld()) {
      const double a = t * 0.12;
      const float r = 220;
      input_.feedPointerMove({centre_.x + r * static_cast<float>(std::cos(a)) - r,
                              centre_.y - r * static_cast<float>(std::sin(a))});
    } else if (t == 110 && input_.pointerHeld()) {
      input_.feedPointerUp();
    }
  }

 private:
  bool torsoOnScreen(td::Vec2& out) {
    td::Object* torso = world_.find("Torso");
    td::Camera* cam = td::Camera::main(world_);
    if (!torso || !cam) return false;
    const td::Vec3 s = cam->worldToScreenPoint(torso->transform().position());
    const td::Vec2 screen = input_.screenSize();
    out = {s.x, screen.y - s.y};
    return out.x > 0 && out.y > 0 && out.x < screen.x && out.y < screen.y;
  }
  td::World& world_;
  td::Input& input_;
  td::Vec2 centre_;
};

}  // namespace benchlevel
