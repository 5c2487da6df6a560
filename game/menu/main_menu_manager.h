// MainMenuManager: the title scene's controller. Play, the quit panel on the back key, the car and
// bubble refill panels with their purchases, the coin labels, and the title letters that spin up while
// the screen is held.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflection.h"

namespace td {
class Rigidbody2D;
class Text;
}  // namespace td

class MainMenuManager : public td::Behaviour {
  TD_COMPONENT(MainMenuManager)
 public:
  static constexpr int kRefillPrice = 200;
  /// Angular impulse per second of hold on every letter.
  static constexpr float kSpinPerSecond = 10;

  std::vector<td::Handle<td::Rigidbody2D>> _titleRB;
  /// The quit panel is wanted; each back-key press flips it.
  bool Escaped = false;
  td::Handle<td::Object> _panel;
  /// Hidden while the quit panel shows.
  std::vector<td::Handle<td::Object>> _toDisable;
  /// While set the quit panel keeps its state: the camera is flying to or from the store.
  bool NotPressedShop = false;
  /// The bubbles left, written once at the start.
  td::Handle<td::Text> _textCoin;
  std::vector<td::Handle<td::Text>> _bubbleLeftTextOnPanel;
  std::vector<td::Handle<td::Text>> _carLeftTextOnPanel;
  td::Handle<td::Object> _getCarPanel;
  td::Handle<td::Object> _getBubblePanel;
  std::vector<td::Handle<td::Text>> _coins;

  void PlayButtonPressed();
  void LevelOne();
  /// Opens the level select screen.
  void OpenLevelSelect();
  void GetCarPanel();
  void GetBubblePanel();
  void ExitCarsAndBubblesPurchase();
  void GetCarButton();
  void GetBubbleButton();
  void QuitButton();
  void StayButton();
  void PlayPunchSound();

  void onStarted() override;
  void onFrame() override;

 private:
  void click();
  void punch();
  /// Buys one of a refill for the price; false (with the click) when the coins do not reach it.
  bool buy(int& count);
  void showCars();
  void showBubbles();
};
