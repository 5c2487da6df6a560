/*
 * Turns the physics world's debug view into line and text commands appended to the draw list it is
 * given. Positions go through the render view to pixels; the anchor mark's length and the label's
 * offset are added after that, so they do not scale with the view. A world without a physics
 * service draws nothing.
 */
#include "apps/tugdoll/physics_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/world.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_service.h"

namespace {

td::Color shapeColor(const td::PhysicsDebugView::Shape& s) {
  using Kind = td::PhysicsDebugView::ShapeKind;
  switch (s.kind) {
    case Kind::Dynamic:
      return s.awake ? td::Color{1, 0.85f, 0.2f, 1} : td::Color{0.6f, 0.6f, 0.6f, 1};
    case Kind::Kinematic:
      return {0.3f, 0.6f, 1, 1};
    case Kind::Static:
      return {0.2f, 0.9f, 0.3f, 1};
    case Kind::Trigger:
      return {1, 0.3f, 1, 1};
  }
  return td::Color::white();
}

void line(td::DrawList& out, td::Vec2 a, td::Vec2 b, float width, td::Color ca, td::Color cb) {
  td::DrawCommand& c = out.commands.emplace_back();
  c.kind = td::DrawCommand::Kind::Line;
  c.a = a;
  c.b = b;
  c.width = width;
  c.color = ca;
  c.color2 = cb;
}

}  // namespace

td::OverlaySource physicsOverlay() {
  return [](td::World& world, td::DrawList& out) {
    auto* physics = world.findService<td::PhysicsWorld>();
    if (!physics) return;
    td::PhysicsDebugView v;
    physics->debugView(v);
    const td::RenderView view = world.service<td::RenderService>().view();
    for (const auto& s : v.shapes) {
      // A single point makes no line, and for an open shape with no points count - 1 would wrap to
      // a huge uint32_t.
      if (s.count < 2) continue;
      const td::Color c = shapeColor(s);
      // Four closed points give four lines, the last from point 3 to (3 + 1) % 4 = 0; four open
      // points give three, and the modulo changes nothing.
      const uint32_t last = s.closed ? s.count : s.count - 1;
      for (uint32_t i = 0; i < last; ++i)
        line(out, view.toPixels(v.points[s.first + i]), view.toPixels(v.points[s.first + (i + 1) % s.count]),
             2, c, c);
    }
    for (const auto& j : v.joints) {
      // Green at rest to red at the break force.
      const float load = std::clamp(j.load, 0.0f, 1.0f);
      const td::Color c = j.breakable ? td::Color{load, 1 - load, 0.1f, 1} : td::Color{0.7f, 0.7f, 0.7f, 1};
      const td::Vec2 a = view.toPixels(j.anchor), b = view.toPixels(j.connectedAnchor);
      line(out, view.toPixels(j.bodyCenter), a, 1.5f, c, c);
      line(out, view.toPixels(j.connectedCenter), b, 1.5f, c, c);
      line(out, a + td::Vec2{-5, 0}, a + td::Vec2{5, 0}, 5, c, c);
      if (!j.breakable) continue;
      td::DrawCommand& t = out.commands.emplace_back();
      t.kind = td::DrawCommand::Kind::Text;
      // The label uses the unclamped load: 0.25 reads 25%, and 1.3 reads 130% while the color
      // stays at its red end.
      t.text = std::to_string(static_cast<int>(std::lround(j.load * 100))) + "%";
      t.a = a + td::Vec2{6, -22};
      t.size1 = 18;
      t.color = c;
    }
  };
}
