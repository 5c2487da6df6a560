// StoreManager: the store scene's controller. Sells the bubble and cursor upgrades and the two
// refills, shows the balance and the counts left, switches between the upgrades view and the two
// carousel views, and leaves for the main menu on the back key or the back-and-quit button. Its prices
// and upgrade levels are kept in the store record ("storedata").
#pragma once

#include <optional>
#include <vector>

#include "game/persistence/binary_serializer.h"
#include "game/persistence/store_manager_data.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflection.h"
#include "platform/core/template.h"
#include "platform/render/sprite.h"

namespace td {
class Animator;
class Button;
class ParticleSystem;
class Slider;
class Text;
}  // namespace td

/// Saves one of the store's records on the persistent object's writer thread, or at once without one.
void saveStoreRecord(td::World& w, std::optional<PendingSave> save);
/// One of the store's records from its file, once the saves still on their way to it are there.
template <class T>
T loadStoreRecord(td::World& w, std::string_view file);

class StoreManager : public td::Behaviour {
  TD_COMPONENT(StoreManager)
 public:
  static constexpr const char* kFileName = "storedata";
  static constexpr int kRefillPrice = 200;
  /// The highest cursor tier the time-out bar knows.
  static constexpr float kCursorCap = 20;
  static constexpr const char* kMaxLabel = "<#FFF533>Max</color>";
  static constexpr double kFadeSeconds = 0.3;

  StoreManagerData storeManagerData;
  int bubblePrice = 1000;
  int cursorPrice = 800;
  /// The upgrades view is showing: the back key and the back-and-quit button leave the store.
  bool QuitNow = true;
  /// The back-and-quit button has been pressed.
  bool BackQuit = false;
  td::Sprite _previousSprite;

  td::Handle<td::Slider> _bubbleSlider, _cursorSlider;
  td::Handle<td::Text> _magnitudeBubbleText, _magnitudeCursorText;
  td::Handle<td::Text> _bubblePriceText, _CursorPriceText;
  td::Handle<td::Button> _bubbleButton, _cursorButton;
  td::Sprite _blueButtonSprite;
  td::Handle<td::Text> TopDisplayCoinsText;
  std::vector<td::Handle<td::Text>> _coinText;
  td::Handle<td::Text> TopDisplayBubbleText, TopDisplayCarText;
  td::Handle<td::Object> _UpgradesCanvas, _VehiclesAndPlayerCanvas, _BackBut;
  td::Handle<td::Object> _carsCanvas, _CarDataCanvas;
  td::Handle<td::Object> _playerCanvas, _playerDataCanvas;
  td::Handle<td::Object> _CarAndPanelBut;
  std::vector<td::Handle<td::ParticleSystem>> _particles;
  td::Handle<td::Animator> _panAnim;
  td::TemplateRef _achievementParticle;
  td::Handle<td::Object> _bubblePivot, _cursorPivot;
  td::Handle<td::Animator> _bubbleUpgradeAnim, _cursorUpgradeAnim;
  td::Handle<td::Object> _getBubblePanel, _getCarPanel;
  td::Handle<td::Text> _bubbleLeftTextOnPanel, _carLeftTextOnPanel;

  void BubbleUpgrade();
  void CursorUpgrade();
  void GetBubblePanel();
  void GetCarPanel();
  void GetBubbleButton();
  void GetCarButton();
  void ExitCarsAndBubblesPurchase();
  void CarButton();
  void PlayerButton();
  void BackButton();
  void BackButtonQuit();

  /// Copies the sliders and prices into the record and writes it to "storedata".
  void WriteRecord();

  void onStarted() override;
  void onFrame() override;
  void onAppQuit() override;

 private:
  struct Upgrade;
  void upgrade(const Upgrade& u);
  void refill(int& count, const td::Handle<td::Text>& label);
  void showView(bool cars, bool players);
  void showCap(td::Button* button, bool capped);
  td::Routine PanelFadeStartMenu();
  void click();
  void punch();

  /// The leave has begun: it runs once, however long the menu takes to load.
  bool leaving_ = false;
  /// The frame in which BackButton ran on the back key (a carousel handed it over): that press is spent.
  long long backKeyTakenFrame_ = -1;
};
