// Engine services that take part in the frame loop (physics, input, drawing, audio).
#pragma once

namespace td {

class World;

class System {
 public:
  virtual ~System() = default;
  /// After the physics-step handlers of each step: advance the simulation and deliver its messages.
  virtual void simulate(double /*step*/) {}
  /// The input phase, after the frame's physics steps and before the frame handlers.
  virtual void input() {}
  /// After all handlers and deferred destruction: draw or record the frame.
  virtual void draw() {}
  /// Before the objects of the active scene are destroyed by a scene load.
  virtual void sceneUnloading() {}
};

}  // namespace td
