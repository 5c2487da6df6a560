/*
 * Connects the window's frame loop to a world's render service. The draw list and text metrics
 * callbacks look the service up when called, so they work for a world that replaces another.
 */
#include "apps/tugdoll/render_hookup.h"

#include "platform/core/world.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_service.h"

td::DrawListSource drawListSource() {
  return
      [](td::World& world) -> const td::DrawList* { return &world.service<td::RenderService>().drawList(); };
}

td::TextMetricsSink textMetricsSink() {
  return [](td::World& world, std::unique_ptr<td::TextMetrics> m) {
    world.service<td::RenderService>().setTextMetrics(std::move(m));
  };
}

// These callbacks hold a bare pointer to one world, so each new world needs its own call. The
// second puts the stepped poses back after drawing.
void drawBetweenSteps(td::World& world) {
  td::World* w = &world;
  world.service<td::RenderService>().setCameraBetweenSteps(true);
  world.service<td::RenderService>().setAroundDrawing(
      [w] {
        if (auto* physics = w->findService<td::PhysicsWorld>())
          physics->showBetweenSteps(static_cast<float>(w->stepFraction()));
      },
      [w] {
        if (auto* physics = w->findService<td::PhysicsWorld>()) physics->showStepped();
      });
}
