/*
 * Activating the object starts everything: onEnabled raises the session flag, schedules the sound
 * and the end, and shows the bar. The end hands the joints back to the cursor, plays the burst and
 * deactivates the object, which leads to onDisabled and lowers the flag. The duration is held in
 * GameSession, where the bar reads it too.
 */
#include "game/power_ups/bubble.h"

#include "game/persistence/behaviours/persistance_manager.h"
#include "game/player/effector_object.h"
#include "game/power_ups/power_up_sliders.h"
#include "game/session/game_session.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/render/particle_system.h"

void bubble::reflect(td::Reflect<bubble>& r) {
  r.op("PlayBubblePop", &bubble::PlayBubblePop).op("EndingTheBubblePowerUp", &bubble::EndingTheBubblePowerUp);
}
TD_DEFINE_COMPONENT(bubble)

void bubble::onCreated() {
  GameSession& s = GameSession::of(world());
  if (PersistanceManager* pm = PersistanceManager::Instance(world()))
    s.HowLongDoYouWantTheBubble = pm->carData.BubbleSliderUpgradeValue;
  if (td::Object* end = world().find("BubbleEnd_particle"))
    _bubbleEnd = end->getComponent<td::ParticleSystem>();
  _bubbleSlider = world().find("BubbleSlider");
  _audio = getComponent<td::AudioSource>();
}

void bubble::onEnabled() {
  GameSession& s = GameSession::of(world());
  s.isBubbleEnabled = true;
  ended_ = false;
  const double d = s.HowLongDoYouWantTheBubble;
  invoke(&bubble::EndingTheBubblePowerUp, d);
  // With a duration of 5 s the sound plays at 4.95 s and the bubble ends at 5 s.
  invoke(&bubble::PlayBubblePop, d - kPopLead);
  showBar(true);
}

void bubble::onStarted() {
  if (td::Object* cursor = world().findWithTag("Cursor")) _cursor = cursor->getComponent<Effector_Object>();
}

void bubble::PlayBubblePop() {
  if (_audio) _audio->play();
}

void bubble::EndingTheBubblePowerUp() {
  // Set before the object is deactivated below, so that onDisabled can tell a regular end from a
  // removal and does not hide the bar again.
  ended_ = true;
  if (_cursor) _cursor->AfterBubbleDisabled();
  if (_bubbleEnd) _bubbleEnd->transform().setPosition(transform().position());
  showBar(false);
  world().log().write("Audio Play");
  if (_bubbleEnd) _bubbleEnd->play();
  object().setActive(false);
}

void bubble::onDisabled() {
  GameSession::of(world()).isBubbleEnabled = false;
  // Gone without its end (its character was replaced): the next bubble's bar must start from full.
  if (!ended_) showBar(false);
}

void bubble::showBar(bool shown) {
  if (!_bubbleSlider) return;
  for (size_t i = 0; i < _bubbleSlider->childCount(); ++i) _bubbleSlider->child(i)->setActive(shown);
  // Switching the component, not just the visible parts, matters: its onEnabled refills the bar
  // from the current duration, and its onDisabled restores the colour and forgets the start time.
  if (auto* bar = _bubbleSlider->getComponent<PowerUpSliders>()) bar->setEnabled(shown);
}
