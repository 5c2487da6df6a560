/*
 * Turns a press and release on the shop building into a single camera flight. A press arms
 * _onShop, leaving disarms it, and a release while armed fires the triggers and locks the button
 * through ClickedOnce. NotPressedShop on the scene's MainMenuManager is raised for the flight;
 * after a return from the shop, a timed routine lowers it again.
 */
#include "game/menu/storebutton_behaviour.h"

#include "game/menu/main_menu_manager.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "game/session/game_session.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/render/animator.h"

void StorebuttonBehaviour::reflect(td::Reflect<StorebuttonBehaviour>& r) {
  r.field("_anim", &StorebuttonBehaviour::_anim)
      .field("_camAnim", &StorebuttonBehaviour::_camAnim)
      .field("_button", &StorebuttonBehaviour::_button);
}
TD_DEFINE_COMPONENT(StorebuttonBehaviour)

void StorebuttonBehaviour::onStarted() {
  td::World& w = world();
  ClickedOnce = false;
  _mainScript = w.findObjectOfType<MainMenuManager>();
  if (!_mainScript) {
    w.fail("StorebuttonBehaviour on '" + object().path() + "': the scene has no MainMenuManager");
    return;
  }
  if (GameSession::of(w).FromShop) {
    if (_camAnim) _camAnim->SetTrigger("fromshop");
    _mainScript->NotPressedShop = true;
    startRoutine(FromShop());
  }
}

td::Routine StorebuttonBehaviour::FromShop() {
  // The wait is a fixed time, not a signal from the animation, so kReturnSeconds must be kept in
  // step with the length of the flight.
  co_await td::WaitSeconds{kReturnSeconds};
  if (_button) _button->setActive(true);
  // The handle is tested again because the manager may have gone during the wait.
  if (_mainScript) _mainScript->NotPressedShop = false;
}

void StorebuttonBehaviour::onPointerPressed() {
  if (ClickedOnce) return;
  if (_anim) _anim->SetBool("Clicked", true);
  _onShop = true;
}

void StorebuttonBehaviour::onPointerLeft() {
  _onShop = false;
  if (_anim) _anim->SetBool("Clicked", false);
}

void StorebuttonBehaviour::onPointerReleased() {
  if (!_onShop) return;
  if (_anim) _anim->SetBool("Clicked", false);
  if (_camAnim) _camAnim->SetTrigger("shop");
  if (auto* pm = PersistanceManager::Instance(world()))
    if (auto* source = pm->getComponent<td::AudioSource>()) source->play();
  if (_mainScript) _mainScript->NotPressedShop = true;
  _onShop = false;
  // With presses now ignored, _onShop cannot be armed again, so a second release stops at the
  // first test.
  ClickedOnce = true;
}
