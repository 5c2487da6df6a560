/*
 * A limb reacts to death in two ways: one of its own hinges breaks, or its onFrame sees the
 * session's KillPlayer flag. onStarted collects the hinges and the break force that the two force
 * methods swap with the unbreakable value. A break plays the effects and disables this component;
 * on the neck it also raises KillPlayer, and the limbs still enabled then switch off their hinges
 * in their next onFrame.
 */
#include "game/player/joint_break.h"

#include "game/session/game_session.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"

void JointBreak::reflect(td::Reflect<JointBreak>& r) {
  r.field("_faces", &JointBreak::_faces)
      .field("_spriteRenderer", &JointBreak::_spriteRenderer)
      .field("_IsNeck", &JointBreak::_IsNeck)
      .field("_hingeJoints", &JointBreak::_hingeJoints)
      .field("_previousBreakForce", &JointBreak::_previousBreakForce)
      .op("ChangeForceToInfinity", &JointBreak::ChangeForceToInfinity)
      .op("ChangeForceBackToNormal", &JointBreak::ChangeForceBackToNormal);
}
TD_DEFINE_COMPONENT(JointBreak)

void JointBreak::onEnabled() {
  // Enabling a limb clears the kill flag, so a newly spawned character does not inherit the death
  // of the one before it.
  GameSession::of(world()).KillPlayer = false;
  PlayAudio = true;
}

void JointBreak::onStarted() {
  _audio = getComponent<td::AudioSource>();
  _particle = nullptr;
  if (td::Object* shared = world().find(kSharedEffect))
    _particle = shared->getComponent<td::ParticleSystem>();
  GameSession::of(world()).KillPlayer = false;
  _hingeJoints.clear();
  for (td::HingeJoint2D* j : object().getComponents<td::HingeJoint2D>()) {
    _hingeJoints.emplace_back(j);
    // One value serves all hinges of the part and the last one read wins: with forces 200 and 300,
    // both are restored to 300. Hinges on one part therefore need equal break forces.
    _previousBreakForce = j->breakForce;
  }
}

void JointBreak::ChangeForceToInfinity() {
  for (auto& j : _hingeJoints)
    if (j) j->breakForce = td::HingeJoint2D::kUnbreakable;
}

void JointBreak::ChangeForceBackToNormal() {
  for (auto& j : _hingeJoints)
    if (j) j->breakForce = _previousBreakForce;
}

void JointBreak::onFrame() {
  GameSession& session = GameSession::of(world());
  if (session.KillPlayer) {
    isBroken = true;
    if (PlayAudio) {
      if (_audio) _audio->play();
      PlayAudio = false;
    }
    if (_spriteRenderer) _spriteRenderer->setSprite(_faces);
    if (_particle) {
      _particle->transform().setPosition(transform().position());
      if (!_particlePlayedOnce) {
        _particle->play();
        _particlePlayedOnce = true;
      }
    }
    // The character falls apart.
    for (auto& j : _hingeJoints)
      if (j) j->setEnabled(false);
  }
  td::Object& self = object();
  self.setLayer(session.partLayer());
  if (self.childCount() == 0) return;
  const int bubble = session.bubbleLayer();
  for (const auto& c : self.children()) c->setLayer(bubble);
}

void JointBreak::onJointBroken(td::HingeJoint2D&) {
  td::World& w = world();
  if (_particle) {
    // Each break gets its own copy of the shared effect, so limbs breaking shortly after one
    // another do not move or restart each other's burst.
    td::Object* copy =
        w.instantiate(_particle->object(), transform().position(), transform().localRotation());
    _particleInstantiated = copy->getComponent<td::ParticleSystem>();
    if (_particleInstantiated) _particleInstantiated->play();
    w.destroy(copy, kBreakEffectLife);
  }
  if (_audio) _audio->play();
  object().setTag("Untagged");
  // Stops onFrame for this limb, so the death branch there does not play the sound a second time.
  // The neck sets isBroken and its sprite below for the same reason.
  setEnabled(false);
  if (_IsNeck) {
    isBroken = true;
    GameSession::of(w).KillPlayer = true;
    if (_spriteRenderer) _spriteRenderer->setSprite(_faces);
  }
}
