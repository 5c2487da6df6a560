/*
 * Keeps music and effects volume, mute and fullscreen in step between the preferences, the audio
 * service, the display and the panel. A change takes one path: the member is set, keep writes it
 * to the preferences, and apply pushes all four values out again, so no caller updates the panel
 * itself. onCreated loads the stored values before the first apply, and onFrame takes over a
 * fullscreen switch made elsewhere.
 */
#include "game/settings/game_settings.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "game/session/game_session.h"
#include "platform/audio/audio_service.h"
#include "platform/core/display.h"
#include "platform/core/world.h"
#include "platform/storage/preferences.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

void GameSettings::reflect(td::Reflect<GameSettings>& r) {
  r.field("panel", &GameSettings::panel)
      .field("musicBar", &GameSettings::musicBar)
      .field("effectsBar", &GameSettings::effectsBar)
      .field("muteLabel", &GameSettings::muteLabel)
      .field("fullscreenLabel", &GameSettings::fullscreenLabel)
      .op("Open", &GameSettings::Open)
      .op("Close", &GameSettings::Close)
      .op("MusicUp", &GameSettings::MusicUp)
      .op("MusicDown", &GameSettings::MusicDown)
      .op("EffectsUp", &GameSettings::EffectsUp)
      .op("EffectsDown", &GameSettings::EffectsDown)
      .op("ToggleMute", &GameSettings::ToggleMute)
      .op("ToggleFullscreen", &GameSettings::ToggleFullscreen);
}
TD_DEFINE_COMPONENT(GameSettings)

namespace {
// A hand-edited file may hold anything; the volumes stay within 0..1 on whole tenths of a step.
float cleanVolume(float v) {
  // This test must come first, since clamp lets NaN through.
  if (!std::isfinite(v)) return 1;
  // Rounds to hundredths: 0.456 becomes 0.46, and one step up from 0.95 gives 1.05, which is held
  // at 1.
  return std::round(std::clamp(v, 0.0f, 1.0f) * 100) / 100;
}
}  // namespace

void GameSettings::onCreated() {
  prefs_ = GameSession::of(world()).preferences();
  if (prefs_) {
    music_ = cleanVolume(prefs_->getFloat(kMusicKey, 1));
    effects_ = cleanVolume(prefs_->getFloat(kEffectsKey, 1));
    muted_ = prefs_->getInt(kMutedKey, 0) != 0;
    fullscreen_ = prefs_->getInt(kFullscreenKey, 0) != 0;
  }
  // Runs without preferences too, so the default values still reach the audio and the panel.
  apply();
}

void GameSettings::onFrame() {
  // F11 and --fullscreen switch the display directly; the setting follows them.
  const bool shown = world().service<td::Display>().fullscreen();
  if (shown == fullscreen_) return;
  fullscreen_ = shown;
  keep(kFullscreenKey, fullscreen_ ? 1 : 0);
  apply();
}

void GameSettings::apply() {
  td::AudioService& audio = world().service<td::AudioService>();
  audio.setVolume(td::AudioCategory::Music, music_);
  audio.setVolume(td::AudioCategory::Effects, effects_);
  audio.setMuted(muted_);
  world().service<td::Display>().setFullscreen(fullscreen_);
  if (musicBar) musicBar->setValue(music_);
  if (effectsBar) effectsBar->setValue(effects_);
  if (muteLabel) muteLabel->setText(muted_ ? "Sound: off" : "Sound: on");
  if (fullscreenLabel) fullscreenLabel->setText(fullscreen_ ? "Fullscreen: on" : "Fullscreen: off");
}

void GameSettings::keep(const char* key, float value) {
  if (!prefs_) return;
  // The type written has to match the getter used in onCreated: floats for the two volumes, ints
  // for the two switches.
  if (std::string_view(key) == kMusicKey || std::string_view(key) == kEffectsKey)
    prefs_->setFloat(key, value);
  else
    prefs_->setInt(key, static_cast<int>(value));
}

void GameSettings::setVolume(float& volume, const char* key, float to) {
  volume = cleanVolume(to);
  keep(key, volume);
  apply();
}

void GameSettings::ToggleMute() {
  muted_ = !muted_;
  keep(kMutedKey, muted_ ? 1 : 0);
  apply();
}

// If the display does not take the switch, the next onFrame sees the difference and turns the
// setting back.
void GameSettings::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  keep(kFullscreenKey, fullscreen_ ? 1 : 0);
  apply();
}

void GameSettings::Open() {
  apply();
  if (panel) panel->setActive(true);
}

void GameSettings::Close() {
  if (panel) panel->setActive(false);
}
