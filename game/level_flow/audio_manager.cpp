/*
 * Keeps a single music player across scenes and adjusts it each frame to the active scene. The
 * first instance registers itself in the session, which later instances check before removing
 * themselves. Each frame picks a target volume and pitch, moves the main source toward them, then
 * starts or stops the extra track.
 */
#include "game/level_flow/audio_manager.h"

#include <algorithm>

#include "game/session/game_session.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"

void AudioManager::reflect(td::Reflect<AudioManager>& r) {
  r.field("_source1", &AudioManager::_source1)
      .field("_source2", &AudioManager::_source2)
      .field("TimeInterval", &AudioManager::TimeInterval);
}
TD_DEFINE_COMPONENT(AudioManager)

namespace {

float lerp(float a, float b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

AudioManager* AudioManager::audioInstance(td::World& w) {
  return GameSession::of(w).music.get();
}

bool AudioManager::extraTrackIn(int buildIndex) {
  switch (buildIndex) {
    case 20:
    case 21:
    case 22:
    case 24:
    case 25:
    case 26:
    case 27:
      return true;
    default:
      return false;
  }
}

void AudioManager::onCreated() {
  GameSession& session = GameSession::of(world());
  if (session.music) {
    world().destroy(&object());
    return;
  }
  session.music = this;
  world().keepOnLoad(&object());
}

void AudioManager::onFrame() {
  const int scene = world().activeSceneIndex();
  const float step = static_cast<float>(world().time().deltaTime) * TimeInterval;
  const bool advanced = step > 0;
  float volume = kNormalVolume, pitch = kNormalPitch, t = 0;
  if (softensIn(scene)) {
    // Clearing the other timer makes the opposite blend start from zero when the scene changes.
    time_f2 = 0;
    time_f1 += step;
    volume = kSoftVolume;
    pitch = kSoftPitch;
    t = time_f1;
  } else {
    time_f1 = 0;
    time_f2 += step;
    t = time_f2;
  }
  // Each lerp starts from the last frame's value, so applying it in a frame without game time would
  // keep the blend moving through a pause.
  if (_source1 && advanced) {
    // Since t grows while the start value moves, the blend speeds up: from volume 1 toward 0.5, t
    // = 0.1 gives 0.95 and t = 0.2 then gives 0.86. From t = 1 on, the target is hit exactly.
    _source1->setVolume(lerp(_source1->volume(), volume, t));
    _source1->setPitch(lerp(_source1->pitch(), pitch, t));
  }

  if (extraTrackIn(scene)) {
    // Starting only on entry lets the track run on between neighbouring listed levels; scene 23 is
    // not listed, so it stops there.
    if (!PlayedOnce && _source2) _source2->play();
    PlayedOnce = true;
  } else {
    PlayedOnce = false;
    if (_source2) _source2->stop();
  }
}
