#include "game/level_objects/killers_colot_change.h"

#include "game/session/game_session.h"
#include "platform/core/world.h"
#include "platform/physics/collision_2d.h"
#include "platform/render/sprite_renderer.h"

void KillersColotChange::reflect(td::Reflect<KillersColotChange>&) {}
TD_DEFINE_COMPONENT(KillersColotChange)

void KillersColotChange::onStarted() {
  _spriteRenderer = getComponent<td::SpriteRenderer>();
  stopAllRoutines();
  flashing_ = false;
  paint(td::Color::white());
}

void KillersColotChange::onDisabled() {
  // Hiding the object ends its routines wherever they were; it comes back white.
  flashing_ = false;
  paint(td::Color::white());
}

void KillersColotChange::onCollisionEnter(const td::Collision2D& collision) {
  if (!collision.object || !collision.object->compareTag("Player")) return;
  // A dead body bounces many times; one routine shows the same flashing as a pile of them.
  if (flashing_) return;
  flashing_ = true;
  startRoutine(ColorChange());
}

td::Routine KillersColotChange::ColorChange() {
  while (GameSession::of(world()).KillPlayer) {
    paint(kFlashColor);
    co_await td::WaitSeconds{kPhaseSeconds};
    paint(td::Color::white());
    co_await td::WaitSeconds{kPhaseSeconds};
  }
  flashing_ = false;
}

void KillersColotChange::paint(td::Color c) {
  if (_spriteRenderer) _spriteRenderer->setColor(c);
}
