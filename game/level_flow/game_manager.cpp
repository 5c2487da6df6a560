/*
 * Runs one level from spawn to exit. onCreated looks up the cursor, tent and camera, then calls
 * ContinueButton, which also serves every later revive; ContinuedOnce tells the two apart. Death
 * arrives by polling: other code sets the session's KillPlayer flag, onFrame sees it, hides the
 * controls and schedules PlayerDead. The buttons either switch the pause state, which is held in
 * both the time scale and GameIsPaused, or leave through leaveFor. Character index and coin count
 * come from the PersistanceManager record, and without that record no character is spawned.
 */
#include "game/level_flow/game_manager.h"

#include <string>

#include "game/ads/rewarded_revive.h"
#include "game/level_flow/game_finish_tent.h"
#include "game/level_flow/level_progress.h"
#include "game/level_objects/propellor_holder.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "game/player/camera_script.h"
#include "game/player/effector_object.h"
#include "game/session/game_session.h"
#include "game/session/scenes.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

void GameManager::reflect(td::Reflect<GameManager>& r) {
  r.field("PlayerDeadPanel", &GameManager::PlayerDeadPanel)
      .field("GamePauseUI", &GameManager::GamePauseUI)
      .field("_toDisabe", &GameManager::_toDisabe)
      .field("_playerPrefab", &GameManager::_playerPrefab)
      .field("_cusorTimeOutSlider", &GameManager::_cusorTimeOutSlider)
      .field("_CoinText", &GameManager::_CoinText)
      .field("_finishText", &GameManager::_finishText)
      .field("_leveltext", &GameManager::_leveltext)
      .op("ContinueButton", &GameManager::ContinueButton)
      .op("PlayContinueButtonAd", &GameManager::PlayContinueButtonAd)
      .op("Pause", &GameManager::Pause)
      .op("Resume", &GameManager::Resume)
      .op("RestartButton", &GameManager::RestartButton)
      .op("NextLevel", &GameManager::NextLevel)
      .op("StoreButton", &GameManager::StoreButton)
      .op("MainMenu", &GameManager::MainMenu)
      .op("PunchSound", &GameManager::PunchSound)
      .op("PlayerDead", &GameManager::PlayerDead);
}
TD_DEFINE_COMPONENT(GameManager)

namespace {

void show(const td::Handle<td::Object>& o, bool visible) {
  if (o) o->setActive(visible);
}

}  // namespace

// The lookups must come before ContinueButton, which binds the new character to these handles and
// silently skips those that are empty.
void GameManager::onCreated() {
  td::World& w = world();
  _cursor = w.findObjectOfType<Effector_Object>();
  _tent = w.findObjectOfType<GameFinishTent>();
  if (td::Camera* cam = td::Camera::main(w)) _cam = cam->getComponent<Camera_Script>();
  ContinueButton();
}

void GameManager::onStarted() {
  _useTheseCanvas = world().find("UseTheseCanvas");
  if (_useTheseCanvas && _useTheseCanvas->childCount() > 0) {
    td::Handle<td::Object> overlay(_useTheseCanvas->child(0));
    overlay->setActive(true);
    startRoutine(hideOverlay(overlay));
  }
  // Makes this level the one the save continues from. The revive component sits on the persistent
  // object, so each level has to hand it its own GameManager.
  if (auto* pm = PersistanceManager::Instance(world())) {
    pm->carData.LevelIndex = world().activeSceneIndex();
    GameSession::of(world()).FromShop = false;
    if (auto* revive = pm->getComponent<Rewarded_Revive>()) revive->_gameMan = this;
  }
  // Replaying an earlier level is harmless here: with 9 stored, entering index 5 leaves 9 in
  // place.
  LevelProgress::of(world()).reached(world().activeSceneIndex());
}

// The handle is taken by value so that the suspended routine keeps its own copy after onStarted
// has returned.
td::Routine GameManager::hideOverlay(td::Handle<td::Object> overlay) {
  co_await td::WaitSeconds{kOverlaySeconds};
  show(overlay, false);
}

// Replaces the character and rebinds everything that refers to it. The order matters: reset the
// death state, remove the old character, create the new one, bind cursor, propellers, camera and
// tent, then announce it.
void GameManager::ContinueButton() {
  td::World& w = world();
  PersistanceManager* pm = PersistanceManager::Instance(world());
  // Checked before anything changes, so this failure leaves the current character and the session
  // flags as they were.
  if (!pm) {
    w.fail(
        "GameManager: no PersistanceManager in the game; levels are entered through the main menu (build "
        "index 0)");
    return;
  }
  GameSession& session = GameSession::of(w);
  // Cleared first, or each revive would add the same holders a second time.
  _propellors.clear();
  for (propellorHolder* holder : w.findObjectsOfType<propellorHolder>()) _propellors.emplace_back(holder);
  // Rearms the death handling. KillPlayer has to be cleared along with it, or the next onFrame
  // would hide the controls and schedule the death panel for the new character.
  InvokedOnce = true;
  session.KillPlayer = false;

  // Used as it stands when there is no earlier character. A revive after dying at x = 120 spawns
  // at (120, 6.31, 0) instead, provided the cursor exists.
  td::Vec3 at{kFirstSpawnX, kSpawnY, 0};
  if (_player) {
    w.destroy(_player.get());
    _player.reset();
    // Whatever the height at death, the new character drops in from the usual height.
    at = {_cursor ? _cursor->posXafterDead : kFirstSpawnX, kSpawnY, 0};
  }

  const int index = pm->carData.PlayerIndex;
  // The range tests run before the element is read. With three templates, a saved index of 5 or -1
  // is unknown, and so is an index whose template reference is empty.
  const bool known = index >= 0 && static_cast<size_t>(index) < _playerPrefab.size() && _playerPrefab[index];
  if (!known) {
    // Template 0 stands in for an unknown index, so it must exist before it is dereferenced below.
    if (_playerPrefab.empty() || !_playerPrefab[0]) {
      w.fail("GameManager: _playerPrefab holds no character template at index 0");
      return;
    }
    // A save from another version may name a character this build does not have.
    w.log().write("GameManager: no character template at PlayerIndex " + std::to_string(index) +
                  ", spawning character 0");
  }
  const td::Template& tmpl = *_playerPrefab[known ? static_cast<size_t>(index) : 0];
  _player = w.instantiate(tmpl, at);

  if (_cusorTimeOutSlider) _cusorTimeOutSlider->setValue(_cusorTimeOutSlider->maxValue());
  // This loop switches direct children only; deeper descendants keep the layer they have.
  for (size_t i = 0; i < _player->childCount(); ++i) _player->child(i)->setLayer(session.bubbleLayer());
  // Undoes the hiding that onFrame does while the character is dead.
  for (auto& o : _toDisabe) show(o, true);
  show(PlayerDeadPanel, false);

  // Despite its name, AfterWatchingContinueAd runs on the first spawn too, as this is where the
  // cursor is given the new character.
  if (_cursor) {
    _cursor->y = 0;
    _cursor->AfterWatchingContinueAd(_player.get());
  }
  // Propellers and rockets watch the new character's first part.
  for (auto& holder : _propellors)
    if (holder) holder->_player = _player->child(0);
  // Still false during the first spawn, because it is set further down; the punch and BubbleButton
  // call are therefore for revives only.
  if (ContinuedOnce) {
    punch();
    if (_cursor) _cursor->BubbleButton(true);
  }
  if (_cam) _cam->FindPlayerAndAssign(_player.get());
  // Has to follow the instantiation, since the tent looks up the face of the current character and
  // a revive has just replaced it.
  if (_tent) _tent->AddThings();
  ContinuedOnce = true;
  // Emitted last, so listeners find the camera, cursor, propellers and tent already bound to the
  // new character.
  session.characterSpawned.emit(*_player);
}

namespace {

// Labels written each frame mostly get what they already show.
void showText(td::Text& label, const std::string& s) {
  if (label.text() != s) label.setText(s);
}

}  // namespace

// Handles the back key, refreshes the labels and watches for death. The coin labels are left alone
// when there is no PersistanceManager.
void GameManager::onFrame() {
  GameSession& session = GameSession::of(world());
  // Back toggles the pause, but is ignored during death so that the pause panel does not open over
  // the death sequence.
  if (world().service<td::Input>().keyDown(td::Input::kBack) && !session.KillPlayer) {
    if (session.GameIsPaused)
      Resume();
    else
      Pause();
  }
  PersistanceManager* pm = PersistanceManager::Instance(world());
  // The count changes a few times a level, so its digits are made only then.
  if (pm && (!_coinsShown || *_coinsShown != pm->carData.coins)) {
    // An unset _coinsShown differs from every count, so even a total of 0 is spelled out the first
    // time.
    _coinsShown = pm->carData.coins;
    _coinsDigits = std::to_string(pm->carData.coins);
  }
  const std::string& coins = _coinsDigits;
  if (_finishText && pm) showText(*_finishText, coins);
  if (_leveltext) showText(*_leveltext, world().activeSceneName());
  // This block runs on every frame while KillPlayer is set. InvokedOnce lets only the first of
  // them schedule the panel, which then appears after 4 seconds.
  if (session.KillPlayer) {
    for (auto& o : _toDisabe) show(o, false);
    if (InvokedOnce) {
      invoke(&GameManager::PlayerDead, kDeathPanelDelay);
      InvokedOnce = false;
    }
  }
  if (_CoinText && pm) showText(*_CoinText, coins);
}

void GameManager::PlayerDead() {
  show(PlayerDeadPanel, true);
}

// Only requests the ad; no character is spawned here.
void GameManager::PlayContinueButtonAd() {
  punch();
  if (auto* pm = PersistanceManager::Instance(world()))
    if (auto* revive = pm->getComponent<Rewarded_Revive>()) revive->ShowRewardedAd();
}

void GameManager::Pause() {
  click();
  show(GamePauseUI, true);
  world().setTimeScale(0);
  GameSession::of(world()).GameIsPaused = true;
}

// Skipped when already paused, which avoids a second click, and when dead, where the death panel
// takes over.
void GameManager::onAppBackground() {
  const GameSession& session = GameSession::of(world());
  if (!session.GameIsPaused && !session.KillPlayer) Pause();
}

void GameManager::Resume() {
  click();
  show(GamePauseUI, false);
  world().setTimeScale(1);
  GameSession::of(world()).GameIsPaused = false;
}

// The flag is set before the reload because coin boxes read it when they start and then release
// nothing.
void GameManager::RestartButton() {
  click();
  GameSession::of(world()).MakeCoinsZero = true;
  leaveFor(world().activeSceneIndex());
}

void GameManager::NextLevel() {
  punch();
  GameSession::of(world()).MakeCoinsZero = false;
  // After the last level the player picks a level again rather than loading an index without a scene.
  const int here = world().activeSceneIndex();
  // levelAfter returns its own argument at the end of the list. With levels at 3 to 5, index 4
  // leads to 5, while 5 yields 5 and goes to the level select, or to the main menu if the build
  // has no such scene.
  const int next = LevelProgress::of(world()).levelAfter(here);
  if (next != here)
    leaveFor(next);
  else
    leaveFor(world().sceneByIndex(scenes::kLevelSelect) ? scenes::kLevelSelect : scenes::kMainMenu);
}

void GameManager::StoreButton() {
  click();
  leaveFor(scenes::kStore);
}

// Passing false reloads the current level instead of opening the menu, and unlike RestartButton it
// leaves MakeCoinsZero unchanged.
void GameManager::MainMenu(bool changeScene) {
  click();
  leaveFor(changeScene ? scenes::kMainMenu : world().activeSceneIndex());
}

void GameManager::leaveFor(int buildIndex) {
  // The next scene starts running: a level left from the pause panel must not open frozen.
  world().setTimeScale(1);
  // Left true, this flag would make the first back press in the next level resume instead of
  // pause.
  GameSession::of(world()).GameIsPaused = false;
  world().loadScene(buildIndex);
}

void GameManager::PunchSound() {
  punch();
}

// Does nothing without a PersistanceManager, so the button handlers can call it unchecked; punch
// follows the same rule.
void GameManager::click() {
  if (auto* pm = PersistanceManager::Instance(world())) pm->NormalClick();
}

void GameManager::punch() {
  if (auto* pm = PersistanceManager::Instance(world())) pm->BuyButtons();
}
