// bubble: the protective bubble around the character, first child of the torso. While it is active the
// joints cannot break and the parts sit on the bubble's layer; it pops itself after its duration, with
// a sound just before and a burst where it was, and tells the cursor so the joints can break again.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflection.h"

namespace td {
class AudioSource;
class ParticleSystem;
}  // namespace td
class Effector_Object;

class bubble : public td::Behaviour {
  TD_COMPONENT(bubble)
 public:
  /// The pop sounds this long before the end.
  static constexpr float kPopLead = 0.05f;

  td::Handle<Effector_Object> _cursor;
  td::Handle<td::ParticleSystem> _bubbleEnd;
  /// The countdown bar; its children are its visible parts.
  td::Handle<td::Object> _bubbleSlider;
  td::Handle<td::AudioSource> _audio;

  void PlayBubblePop();
  void EndingTheBubblePowerUp();

  void onCreated() override;
  void onEnabled() override;
  void onStarted() override;
  void onDisabled() override;

 private:
  /// Shows or hides the bar's parts and switches its countdown.
  void showBar(bool shown);
  bool ended_ = false;
};
