/*
 * Pulls a coin toward the torso frame by frame and cashes it in on contact. onCreated sets the
 * slow speed and schedules StartCoinMove, which does nothing but raise _speed for onFrame to read.
 * Contact with the player or a bubble pays, spawns the effects and destroys the coin.
 */
#include "game/level_objects/coin_script.h"

#include "game/level_objects/coin_release.h"
#include "platform/core/world.h"
#include "platform/physics/collider_2d.h"

void coinScript::reflect(td::Reflect<coinScript>& r) {
  r.field("_speed", &coinScript::_speed)
      .field("_coinCollectedParticle", &coinScript::_coinCollectedParticle)
      .field("_coinAudioPrefab", &coinScript::_coinAudioPrefab)
      .op("StartCoinMove", &coinScript::StartCoinMove);
}
TD_DEFINE_COMPONENT(coinScript)

void coinScript::onCreated() {
  _speed = kSlowSpeed;
  // The string has to stay equal to the op name registered in reflect.
  invoke("StartCoinMove", kSlowSeconds);
}

void coinScript::onEnabled() {
  _Torso = world().find(kTorso);
}

void coinScript::onStarted() {
  level_objects::reportUnset(
      *this, {{"_coinCollectedParticle", &_coinCollectedParticle}, {"_coinAudioPrefab", &_coinAudioPrefab}});
}

void coinScript::StartCoinMove() {
  _speed = kFastSpeed;
}

void coinScript::onFrame() {
  // A coin enabled before the character spawned, or one whose character was replaced by a revive,
  // would otherwise never glide again.
  if (!_Torso) _Torso = world().find(kTorso);
  // With no torso in the world the coin rests and searches again next frame.
  if (!_Torso) return;
  const td::Vec3 here = transform().position();
  const td::Vec3 delta = _Torso->transform().position() - here;
  if (delta == td::Vec3{}) return;
  // The step is a share of the remaining gap, so the glide eases off near the target: at speed 6 a
  // 0.02 s frame gives 0.12 of it.
  const float step = static_cast<float>(world().time().deltaTime) * _speed;
  transform().translate(transform().rotation().rotate(delta * step));
}

void coinScript::onTriggerEnter(td::Collider2D& other) {
  const td::Object& o = other.object();
  if (!o.compareTag("Player") && !o.compareTag("bubble")) return;
  td::World& w = world();
  const td::Vec3 at = transform().position();
  level_objects::payCoins(w, level_objects::kCoinValue);
  level_objects::playEffect(w, _coinCollectedParticle, at);
  if (_coinAudioPrefab) w.instantiate(*_coinAudioPrefab, at);
  w.destroy(&object());
}
