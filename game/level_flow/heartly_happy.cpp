/*
 * Derives the face, the hearts and the object's layer afresh on every frame from the watched
 * part's height and the session, so no change events are needed.
 */
#include "game/level_flow/heartly_happy.h"

#include "game/session/game_session.h"
#include "platform/core/world.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"

void HeartlyHappy::reflect(td::Reflect<HeartlyHappy>& r) {
  r.field("_heartlyHappy", &HeartlyHappy::_heartlyHappy)
      .field("_normalFace", &HeartlyHappy::_normalFace)
      .field("_spriteRenderer", &HeartlyHappy::_spriteRenderer)
      .field("HeartParticles", &HeartlyHappy::HeartParticles)
      .field("HowMuchY", &HeartlyHappy::HowMuchY)
      .field("_player", &HeartlyHappy::_player);
}
TD_DEFINE_COMPONENT(HeartlyHappy)

void HeartlyHappy::onFrame() {
  const td::Object* watched = _player.get();
  // An empty handle counts as not happy. With HowMuchY at 3, a height of exactly 3 still shows the
  // normal face.
  _MakeHimHappy = watched && watched->transform().position().y > HowMuchY;

  object().setLayer(GameSession::of(world()).partLayer());

  td::ParticleSystem* hearts = HeartParticles.get();
  if (hearts) hearts->transform().setPosition(transform().position());

  td::SpriteRenderer* face = _spriteRenderer.get();
  if (_MakeHimHappy) {
    // The isPlaying test keeps a running effect from being started again on every frame.
    if (hearts && !hearts->isPlaying()) hearts->play();
    if (face) face->setSprite(_heartlyHappy);
  } else {
    if (face) face->setSprite(_normalFace);
    if (hearts && hearts->isPlaying()) hearts->stop();
  }
}
