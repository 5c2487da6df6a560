// UiParticles: draws the particle system on its object inside the interface, in canvas units, instead
// of in the world: effects that burst from a button or drift over a panel. The particles move in the
// object's own space (a world-space system is switched to local space), so positions, speeds, sizes and
// gravity are canvas units; they draw where the object is laid out, in its place in the canvas's order.
// They never take presses.
//
// Content: {"type": "ParticleSystem", "simulationSpace": "local", ...}, {"type": "UiParticles"}
#pragma once

#include "platform/core/reflection.h"
#include "platform/ui/graphic.h"

namespace td {

class ParticleSystem;

class UiParticles final : public Graphic {
  TD_COMPONENT(UiParticles)
 public:
  UiParticles() { raycastTarget = false; }

  void onCreated() override;
  void onEnabled() override;
  void paint(const UiNode& node, PaintContext& ctx) override;
  bool contains(const UiNode&, Vec2) const override { return false; }

 private:
  ParticleSystem* system() const;
  /// Takes the object's particle system out of the world's drawing.
  void adopt();
  bool reported_ = false;
};

}  // namespace td
