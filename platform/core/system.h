// Engine services that take part in the frame loop (input, interface, physics, drawing, audio).
//
// Every service declares its place among the others, `static constexpr ServicePlace kPlace`. In each
// phase the services run by place; services of one place run in the order they were made.
#pragma once

#include <concepts>
#include <cstdint>

namespace td {

class World;

/// Where a service runs in each phase of the frame, first to last.
enum class ServicePlace : uint8_t {
  Input,      // turns the fed events into this frame's input state
  Interface,  // routes this frame's pointer to buttons and objects
  Physics,    // the simulation
  Timing,     // backend probes that time the work of the places before them
  Drawing,    // builds the frame's draw list
  Audio,      // advances the sound device
  Library,    // content caches and game state that take no part in the frame
};

class System {
 public:
  virtual ~System() = default;
  /// The input phase, first in the frame: before the pending starts and the physics steps.
  virtual void input() {}
  /// After the physics-step handlers of each step: advance the simulation and deliver its messages.
  virtual void simulate(double /*step*/) {}
  /// After all handlers and deferred destruction: draw or record the frame.
  virtual void draw() {}
  /// The app went to the background (after the components heard it) or came back.
  virtual void onAppBackground() {}
  virtual void onAppForeground() {}
};

/// A service type: a System that declares its place.
template <class S>
concept Service = std::derived_from<S, System> && requires {
  { S::kPlace } -> std::convertible_to<ServicePlace>;
};

}  // namespace td
