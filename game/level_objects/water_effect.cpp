/*
 * Animates a pool's surface and handles the torso entering it. onStarted records the sprite's size
 * and sets animates_ only for a positive width, which onFrame relies on when it divides by that
 * width. onTriggerEnter works without the animation: it places the splash and, for lava, raises
 * KillPlayer in the shared GameSession.
 */
#include "game/level_objects/water_effect.h"

#include "game/session/game_session.h"
#include "platform/core/world.h"
#include "platform/physics/collider_2d.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"

void Water_Effect::reflect(td::Reflect<Water_Effect>& r) {
  r.field("waterSpeed", &Water_Effect::waterSpeed).field("isLava", &Water_Effect::isLava);
}
TD_DEFINE_COMPONENT(Water_Effect)

void Water_Effect::onStarted() {
  _spriteRenderer = getComponent<td::SpriteRenderer>();
  if (!_spriteRenderer) {
    world().log().write("Water_Effect on '" + object().path() +
                        "': no SpriteRenderer, the surface does not move");
    return;
  }
  PreviousWidth = _spriteRenderer->size();
  // The snap-back compares against the starting width, so a pool without one cannot ripple.
  animates_ = PreviousWidth.x > 0;
  if (!animates_)
    world().log().write("Water_Effect on '" + object().path() +
                        "': drawn width is 0, the surface does not move");
}

void Water_Effect::onFrame() {
  if (!animates_ || !_spriteRenderer) return;
  td::Vec2 size = _spriteRenderer->size();
  size.x += waterSpeed * static_cast<float>(world().time().smoothDeltaTime);
  // From a width of 20 at speed 10 the sprite grows for about 2 s, and on reaching 40 it is drawn
  // at 20 again, so the doubled width is never shown.
  if (size.x / PreviousWidth.x >= 2) size = PreviousWidth;
  _spriteRenderer->setSize(size);
}

void Water_Effect::onTriggerEnter(td::Collider2D& other) {
  const td::Object& body = other.object();
  // Matching by name lets one part of the character stand for the whole, so its other parts cause
  // no splash.
  if (body.name() != "Torso") return;
  const td::Vec3 torso = body.transform().position();
  if (isLava) {
    GameSession& session = GameSession::of(world());
    // A body that is already dead sinks without a splash.
    if (!session.KillPlayer) splashAt({torso.x, torso.y, 0});
    session.KillPlayer = true;
    return;
  }
  splashAt({torso.x, torso.y - kWaterSplashDrop, 0});
}

// The single splash child is moved and reused for each splash; a pool without children shows none.
void Water_Effect::splashAt(td::Vec3 at) {
  td::Object* splash = object().child(0);
  if (!splash) return;
  splash->transform().setPosition(at);
  if (auto* particles = splash->getComponent<td::ParticleSystem>()) particles->emit(kSplashParticles);
}
