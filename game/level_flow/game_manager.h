// GameManager: the level controller. Spawns the chosen character and binds the level to it, watches
// for death and shows the death panel, pauses and resumes, revives, and leaves the level on request.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "platform/core/template.h"

namespace td {
class Slider;
class Text;
}  // namespace td
class Effector_Object;
class Camera_Script;
class GameFinishTent;
class propellorHolder;

class GameManager : public td::Behaviour {
  TD_COMPONENT(GameManager)
 public:
  static constexpr float kFirstSpawnX = -35.0f;
  static constexpr float kSpawnY = 6.31f;
  static constexpr double kDeathPanelDelay = 4.0;
  static constexpr double kOverlaySeconds = 3.4;

  td::Handle<td::Object> PlayerDeadPanel;
  td::Handle<td::Object> GamePauseUI;
  /// The in-play controls: hidden while the character is dead.
  std::vector<td::Handle<td::Object>> _toDisabe;
  /// Root of the current character; empty before the first spawn.
  td::Handle<td::Object> _player;
  /// One character template per character index.
  std::vector<td::TemplateRef> _playerPrefab;
  td::Handle<Effector_Object> _cursor;
  td::Handle<Camera_Script> _cam;
  /// The current death has not been handled yet.
  bool InvokedOnce = true;
  td::Handle<GameFinishTent> _tent;
  /// The first spawn is done; every later spawn is a revive.
  bool ContinuedOnce = false;
  td::Handle<td::Slider> _cusorTimeOutSlider;
  td::Handle<td::Text> _CoinText;
  td::Handle<td::Text> _finishText;
  td::Handle<td::Text> _leveltext;
  /// Every propeller and rocket holder of the scene, found at every spawn.
  std::vector<td::Handle<propellorHolder>> _propellors;
  td::Handle<td::Object> _useTheseCanvas;

  /// Spawns the character: at the level start, and on a revive at the x where it died.
  void ContinueButton();
  void PlayContinueButtonAd();
  void Pause();
  void Resume();
  void RestartButton();
  void NextLevel();
  void StoreButton();
  void MainMenu(bool changeScene);
  void PunchSound();
  /// Shows the death panel.
  void PlayerDead();

  void onCreated() override;
  void onStarted() override;
  void onFrame() override;
  /// Leaving the app pauses the level, so that the player comes back to the pause panel.
  void onAppBackground() override;

 private:
  std::optional<int> _coinsShown;  // the count _coinsDigits spells
  std::string _coinsDigits;
  td::Routine hideOverlay(td::Handle<td::Object> overlay);
  /// Every way out of the level: unpaused, at time scale 1, then the scene loads.
  void leaveFor(int buildIndex);
  void click();
  void punch();
};
