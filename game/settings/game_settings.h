// GameSettings: the player's settings and their panel. Music and effects volume, mute and fullscreen are
// kept in the preferences of the data folder, read whenever a scene makes this (so every scene starts
// with them) and applied to the audio service and the display. The panel's buttons step the volumes and
// switch the rest; a change made elsewhere (F11) is kept as well.
//
// Content: {"type": "GameSettings", "panel": "Panel", "musicBar": "Panel/Music/Bar",
//   "effectsBar": "Panel/Effects/Bar", "muteLabel": "Panel/Mute/Label",
//   "fullscreenLabel": "Panel/Fullscreen/Label"}
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace td {
class Preferences;
class Slider;
class Text;
}  // namespace td

class GameSettings : public td::Behaviour {
  TD_COMPONENT(GameSettings)
 public:
  static constexpr const char* kMusicKey = "musicVolume";
  static constexpr const char* kEffectsKey = "effectsVolume";
  static constexpr const char* kMutedKey = "muted";
  static constexpr const char* kFullscreenKey = "fullscreen";
  /// One press of a volume button.
  static constexpr float kStep = 0.1f;

  td::Handle<td::Object> panel;
  td::Handle<td::Slider> musicBar;
  td::Handle<td::Slider> effectsBar;
  td::Handle<td::Text> muteLabel;
  td::Handle<td::Text> fullscreenLabel;

  void Open();
  void Close();
  void MusicUp() { setVolume(music_, kMusicKey, music_ + kStep); }
  void MusicDown() { setVolume(music_, kMusicKey, music_ - kStep); }
  void EffectsUp() { setVolume(effects_, kEffectsKey, effects_ + kStep); }
  void EffectsDown() { setVolume(effects_, kEffectsKey, effects_ - kStep); }
  void ToggleMute();
  void ToggleFullscreen();

  void onCreated() override;
  void onFrame() override;

 private:
  void setVolume(float& volume, const char* key, float to);
  /// The settings onto the audio, the display and the panel.
  void apply();
  void keep(const char* key, float value);
  td::Preferences* prefs_ = nullptr;  // the session's; components copy, a copy made before creation has none
  // Without a data folder (tests that build a scene in code) the settings live as long as the object.
  float music_ = 1, effects_ = 1;
  bool muted_ = false, fullscreen_ = false;
};
