// StorebuttonBehaviour: the shop building on the menu's ground. Pressed it looks pushed in; released
// over it the camera flies into the shop, which then loads. Used once per scene. Coming back from the
// store, the camera flies out again and the menu waits 2 seconds before the quit panel answers.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"

namespace td {
class Animator;
}  // namespace td
class MainMenuManager;

class StorebuttonBehaviour : public td::Behaviour {
  TD_COMPONENT(StorebuttonBehaviour)
 public:
  static constexpr double kReturnSeconds = 2.0;

  td::Handle<td::Animator> _anim;
  td::Handle<td::Animator> _camAnim;
  /// Shown once the flight back from the store is over.
  td::Handle<td::Object> _button;
  td::Handle<MainMenuManager> _mainScript;
  /// A press began here and the pointer has not left.
  bool _onShop = false;
  bool ClickedOnce = false;

  void onStarted() override;
  void onPointerPressed() override;
  void onPointerLeft() override;
  void onPointerReleased() override;

 private:
  td::Routine FromShop();
};
