/*
 * Counts a bar down from the power-up's duration to zero while tinting its image toward red.
 * _isBubble picks which pair of GameSession values is read, the bubble's or the car's. Enabling
 * fills the bar, physics steps drain it while the power-up runs, and disabling resets colour and
 * start time for the next use.
 */
#include "game/power_ups/power_up_sliders.h"

#include <cmath>

#include "game/session/game_session.h"
#include "platform/core/world.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

void PowerUpSliders::reflect(td::Reflect<PowerUpSliders>& r) {
  r.field("_spriteRenderer", &PowerUpSliders::_spriteRenderer).field("_isBubble", &PowerUpSliders::_isBubble);
}
TD_DEFINE_COMPONENT(PowerUpSliders)

void PowerUpSliders::onCreated() {
  if (_spriteRenderer) previousColor = _spriteRenderer->color();
  _slider = getComponent<td::Slider>();
}

float PowerUpSliders::duration() {
  GameSession& s = GameSession::of(world());
  return _isBubble ? s.HowLongDoYouWantTheBubble : s._howLongItWillStay;
}

bool PowerUpSliders::running() {
  GameSession& s = GameSession::of(world());
  return _isBubble ? s.isBubbleEnabled : s._isCarEnabled;
}

void PowerUpSliders::onEnabled() {
  if (!_slider) return;
  _slider->setMaxValue(duration());
  _slider->setValue(_slider->maxValue());
}

void PowerUpSliders::onPhysicsStep() {
  if (!running()) return;
  const float now = static_cast<float>(world().time().timeSinceSceneLoad);
  // The start time is taken on the first step with the power-up running, so a wait between
  // enabling and running does not drain the bar.
  if (!OnceEnabled) {
    initializationTime = now;
    OnceEnabled = true;
  }
  if (!_slider) return;
  const float max = _slider->maxValue();
  // With a maximum of 5, a start at 12 s and the clock at 14 s, the bar shows 3.
  _slider->setValue(max - (now - initializationTime));
  // The remainder of max / (max - 0.002): a small step toward red that compounds over the countdown.
  const float r = max - 0.002f != 0 ? std::fmod(max, max - 0.002f) : 0;
  // For a maximum of 5 the share is fmod(5, 4.998) = 0.002, so each step covers 0.2 percent of the
  // colour distance still left to red.
  if (_spriteRenderer) _spriteRenderer->setColor(td::Color::lerp(_spriteRenderer->color(), {1, 0, 0, 1}, r));
}

void PowerUpSliders::onDisabled() {
  if (_spriteRenderer) _spriteRenderer->setColor(previousColor);
  OnceEnabled = false;
}
