/*
 * Runs the title menu from two sides: onFrame polls the coins, the pointer and the back key, while
 * the operations registered in reflect answer the buttons. The counts and coins live in the
 * carData of the PersistanceManager, which is looked up again on each use and may be absent.
 * Button sounds go through the same object. The quit panel follows one flag, Escaped: the handlers
 * only change it, and the next onFrame applies it to the objects.
 */
#include "game/menu/main_menu_manager.h"

#include <string>

#include "game/persistence/behaviours/persistance_manager.h"
#include "game/session/scenes.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/ui/text.h"

void MainMenuManager::reflect(td::Reflect<MainMenuManager>& r) {
  r.field("_titleRB", &MainMenuManager::_titleRB)
      .field("Escaped", &MainMenuManager::Escaped)
      .field("_panel", &MainMenuManager::_panel)
      .field("_toDisable", &MainMenuManager::_toDisable)
      .field("NotPressedShop", &MainMenuManager::NotPressedShop)
      .field("_textCoin", &MainMenuManager::_textCoin)
      .field("_bubbleLeftTextOnPanel", &MainMenuManager::_bubbleLeftTextOnPanel)
      .field("_carLeftTextOnPanel", &MainMenuManager::_carLeftTextOnPanel)
      .field("_getCarPanel", &MainMenuManager::_getCarPanel)
      .field("_getBubblePanel", &MainMenuManager::_getBubblePanel)
      .field("_coins", &MainMenuManager::_coins)
      .op("PlayButtonPressed", &MainMenuManager::PlayButtonPressed)
      .op("LevelOne", &MainMenuManager::LevelOne)
      .op("OpenLevelSelect", &MainMenuManager::OpenLevelSelect)
      .op("GetCarPanel", &MainMenuManager::GetCarPanel)
      .op("GetBubblePanel", &MainMenuManager::GetBubblePanel)
      .op("ExitCarsAndBubblesPurchase", &MainMenuManager::ExitCarsAndBubblesPurchase)
      .op("GetCarButton", &MainMenuManager::GetCarButton)
      .op("GetBubbleButton", &MainMenuManager::GetBubbleButton)
      .op("QuitButton", &MainMenuManager::QuitButton)
      .op("StayButton", &MainMenuManager::StayButton)
      .op("PlayPunchSound", &MainMenuManager::PlayPunchSound);
}
TD_DEFINE_COMPONENT(MainMenuManager)

namespace {

// An unset handle is skipped, so a scene can leave out a panel.
void show(const td::Handle<td::Object>& o, bool visible) {
  if (o) o->setActive(visible);
}

void write(const std::vector<td::Handle<td::Text>>& labels, int value) {
  for (const auto& t : labels)
    if (t) t->setText(std::to_string(value));
}

}  // namespace

void MainMenuManager::onStarted() {
  // A level may have been left paused.
  world().setTimeScale(1);
  showCars();
  showBubbles();
  if (auto* pm = PersistanceManager::Instance(world()); pm && _textCoin)
    _textCoin->setText(std::to_string(pm->carData.HowManyBubblesLeft));
}

void MainMenuManager::onFrame() {
  td::World& w = world();
  // Polling the coins here is what updates their labels after a purchase; buy does not touch them.
  if (auto* pm = PersistanceManager::Instance(w)) write(_coins, pm->carData.coins);
  const td::Input& input = w.service<td::Input>();
  if (input.pointerHeld()) {
    // Scaling by the frame time keeps the spin independent of the frame rate: a frame of 0.02 s
    // gives 0.02 * 10 = 0.2, and 50 such frames add up to 10.
    const auto impulse = static_cast<float>(w.time().deltaTime) * kSpinPerSecond;
    for (const auto& rb : _titleRB)
      if (rb) rb->addTorque(impulse, td::ForceMode::Impulse);
  }
  if (input.keyDown(td::Input::kBack)) Escaped = !Escaped;
  // This test comes after the key check, so a back press during the camera flight still flips
  // Escaped and takes effect on the first frame after the flag clears.
  if (NotPressedShop) return;
  show(_panel, Escaped);
  for (const auto& o : _toDisable) show(o, !Escaped);
}

void MainMenuManager::PlayButtonPressed() {
  punch();
  td::World& w = world();
  auto* pm = PersistanceManager::Instance(w);
  // -1 stands for having no saved index; the scene lookup below decides whether the index is used.
  const int index = pm ? pm->carData.LevelIndex : -1;
  // After the last level the saved index points past the build list.
  if (w.sceneByIndex(index)) {
    w.loadScene(index);
    return;
  }
  w.log().write("MainMenuManager: no level at LevelIndex " + std::to_string(index) + ", playing " +
                scenes::kFirstLevel);
  w.loadScene(scenes::kFirstLevel);
}

void MainMenuManager::LevelOne() {
  punch();
  world().loadScene(scenes::kFirstLevel);
}

void MainMenuManager::OpenLevelSelect() {
  click();
  world().loadScene(scenes::kLevelSelect);
}

void MainMenuManager::GetCarPanel() {
  click();
  show(_getCarPanel, true);
  showCars();
}

void MainMenuManager::GetBubblePanel() {
  click();
  show(_getBubblePanel, true);
  showBubbles();
}

void MainMenuManager::ExitCarsAndBubblesPurchase() {
  click();
  // Both panels are closed whichever one was open, so one exit operation serves the two of them.
  show(_getCarPanel, false);
  show(_getBubblePanel, false);
}

// The caller must have checked that the persistent instance exists. `count` refers to a field of
// the same carData, so the price and the refill change one record together. With 450 coins, 250
// remain and the count rises by one; exactly 200 is enough and leaves 0, while 199 is refused with
// nothing changed.
bool MainMenuManager::buy(int& count) {
  auto* pm = PersistanceManager::Instance(world());
  if (pm->carData.coins < kRefillPrice) {
    click();
    return false;
  }
  punch();
  pm->carData.coins -= kRefillPrice;
  count += 1;
  return true;
}

// buy plays the sound for both outcomes, so only the label is left to refresh, and only when the
// count has changed.
void MainMenuManager::GetCarButton() {
  auto* pm = PersistanceManager::Instance(world());
  if (!pm)
    click();
  else if (buy(pm->carData.HowManyCarsLeft))
    showCars();
}

void MainMenuManager::GetBubbleButton() {
  auto* pm = PersistanceManager::Instance(world());
  if (!pm)
    click();
  else if (buy(pm->carData.HowManyBubblesLeft))
    showBubbles();
}

void MainMenuManager::QuitButton() {
  click();
  world().log().write("quitting!");
  // The persistent object saves the game in its quit handling.
  world().quit();
}

void MainMenuManager::StayButton() {
  punch();
  // Clearing the flag is enough: the next onFrame hides the panel and brings back the objects in
  // _toDisable, or does so later if NotPressedShop is set.
  Escaped = false;
}

void MainMenuManager::PlayPunchSound() {
  punch();
}

void MainMenuManager::click() {
  // The audio source sits on an object that is kept across scene loads, so a sound started just
  // before loadScene does not end with the menu's objects.
  if (auto* pm = PersistanceManager::Instance(world())) pm->NormalClick();
}

void MainMenuManager::punch() {
  if (auto* pm = PersistanceManager::Instance(world())) pm->BuyButtons();
}

void MainMenuManager::showCars() {
  if (auto* pm = PersistanceManager::Instance(world()))
    write(_carLeftTextOnPanel, pm->carData.HowManyCarsLeft);
}

void MainMenuManager::showBubbles() {
  if (auto* pm = PersistanceManager::Instance(world()))
    write(_bubbleLeftTextOnPanel, pm->carData.HowManyBubblesLeft);
}
