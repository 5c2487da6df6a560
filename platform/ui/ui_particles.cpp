/*
 * Draws the particles of the ParticleSystem on the same object as interface draw commands.
 * Adopting the system, on creation and at each enabling, stops its world drawing and makes its
 * positions local, which paint relies on when it sends them through the node's map.
 */
#include "platform/ui/ui_particles.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/image_sizes.h"
#include "platform/render/particle_system.h"

namespace td {

void UiParticles::reflect(Reflect<UiParticles>&) {}
TD_DEFINE_COMPONENT(UiParticles)

ParticleSystem* UiParticles::system() const {
  return object().getComponent<ParticleSystem>();
}

void UiParticles::adopt() {
  ParticleSystem* ps = system();
  if (!ps) {
    // The flag is shared with paint, so a component logs one problem at most.
    if (!reported_)
      world().log().write("UiParticles on '" + object().path() + "': the object has no ParticleSystem");
    reported_ = true;
    return;
  }
  ps->drawInWorld = false;
  ps->simulationSpace = ParticleSystem::Space::Local;
}

void UiParticles::onCreated() {
  adopt();
}

void UiParticles::onEnabled() {
  adopt();
}

void UiParticles::paint(const UiNode& n, PaintContext& ctx) {
  const ParticleSystem* ps = system();
  if (!ps || ps->particles().empty() || !ps->isActiveAndEnabled()) return;
  float aspect = 1, u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  const Sprite& sprite = ps->sprite;
  if (!sprite.empty()) {
    try {
      const Vec2 s = sprite.pixelSize(ctx.world);
      aspect = s.x / s.y;
      sprite.uv(ctx.world, u0, v0, u1, v1);
    } catch (const ImageError& e) {
      if (!reported_) ctx.world.log().write("UiParticles on '" + object().path() + "': " + e.what());
      reported_ = true;
      // Nothing is drawn this time, but the next paint tries the image again.
      return;
    }
  }
  // One factor for both axes keeps particles in proportion under uneven scaling: node scale (1, 2)
  // at canvas scale 1.5 gives 3.
  const float scale = ctx.scale * std::max(n.scale.x, n.scale.y);
  for (const ParticleSystem::Particle& p : ps->particles()) {
    // With size 20, sizeOverLife (1, 0) and age 0.5 of 2, f is 0.25 and the size 15.
    const float f = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    const float sz = p.size * (ps->sizeOverLife.x + (ps->sizeOverLife.y - ps->sizeOverLife.x) * f);
    if (sz <= 0) continue;
    DrawCommand& d = ctx.out.add(sprite.empty() ? DrawCommand::Kind::Rect : DrawCommand::Kind::Sprite);
    if (!sprite.empty()) {
      d.image = sprite.image;
      d.u0 = u0, d.v0 = v0, d.u1 = u1, d.v1 = v1;
    }
    d.center = ctx.toScreen(n.toCanvas.apply(p.position));
    d.size = {sz * aspect * scale, sz * scale};
    d.angle = n.angle;
    d.color = Color::lerp(ps->startColor, ps->endColor, f);
  }
}

}  // namespace td
