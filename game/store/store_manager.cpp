/*
 * Coins and stock counts live in the persistent object's carData, while prices and slider levels
 * are held here and copied into the store record when it is written. onStarted loads that record
 * first, because onFrame and the upgrades work from its prices and levels. Button operations
 * change the numbers and save at once; onFrame then redraws the top labels, prices and button
 * faces from them, so a purchase needs little display code of its own. Leaving the store also goes
 * through onFrame, which closes an open refill panel before it saves, fades and loads the menu.
 */
#include "game/store/store_manager.h"

#include <cmath>
#include <string>

#include "game/persistence/behaviours/persistance_manager.h"
#include "game/persistence/binary_serializer.h"
#include "game/session/game_session.h"
#include "game/session/scenes.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/animator.h"
#include "platform/render/particle_system.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/number_format.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

// The prices and the record itself are not registered here, since onStarted fills them from the
// record file.
void StoreManager::reflect(td::Reflect<StoreManager>& r) {
  r.field("QuitNow", &StoreManager::QuitNow)
      .field("_bubbleSlider", &StoreManager::_bubbleSlider)
      .field("_cursorSlider", &StoreManager::_cursorSlider)
      .field("_magnitudeBubbleText", &StoreManager::_magnitudeBubbleText)
      .field("_magnitudeCursorText", &StoreManager::_magnitudeCursorText)
      .field("_bubblePriceText", &StoreManager::_bubblePriceText)
      .field("_CursorPriceText", &StoreManager::_CursorPriceText)
      .field("_bubbleButton", &StoreManager::_bubbleButton)
      .field("_cursorButton", &StoreManager::_cursorButton)
      .field("_blueButtonSprite", &StoreManager::_blueButtonSprite)
      .field("TopDisplayCoinsText", &StoreManager::TopDisplayCoinsText)
      .field("_coinText", &StoreManager::_coinText)
      .field("TopDisplayBubbleText", &StoreManager::TopDisplayBubbleText)
      .field("TopDisplayCarText", &StoreManager::TopDisplayCarText)
      .field("_UpgradesCanvas", &StoreManager::_UpgradesCanvas)
      .field("_VehiclesAndPlayerCanvas", &StoreManager::_VehiclesAndPlayerCanvas)
      .field("_BackBut", &StoreManager::_BackBut)
      .field("_carsCanvas", &StoreManager::_carsCanvas)
      .field("_CarDataCanvas", &StoreManager::_CarDataCanvas)
      .field("_playerCanvas", &StoreManager::_playerCanvas)
      .field("_playerDataCanvas", &StoreManager::_playerDataCanvas)
      .field("_CarAndPanelBut", &StoreManager::_CarAndPanelBut)
      .field("_particles", &StoreManager::_particles)
      .field("_panAnim", &StoreManager::_panAnim)
      .field("_achievementParticle", &StoreManager::_achievementParticle)
      .field("_bubblePivot", &StoreManager::_bubblePivot)
      .field("_cursorPivot", &StoreManager::_cursorPivot)
      .field("_bubbleUpgradeAnim", &StoreManager::_bubbleUpgradeAnim)
      .field("_cursorUpgradeAnim", &StoreManager::_cursorUpgradeAnim)
      .field("_getBubblePanel", &StoreManager::_getBubblePanel)
      .field("_getCarPanel", &StoreManager::_getCarPanel)
      .field("_bubbleLeftTextOnPanel", &StoreManager::_bubbleLeftTextOnPanel)
      .field("_carLeftTextOnPanel", &StoreManager::_carLeftTextOnPanel)
      .op("BubbleUpgrade", &StoreManager::BubbleUpgrade)
      .op("CursorUpgrade", &StoreManager::CursorUpgrade)
      .op("GetBubblePanel", &StoreManager::GetBubblePanel)
      .op("GetCarPanel", &StoreManager::GetCarPanel)
      .op("GetBubbleButton", &StoreManager::GetBubbleButton)
      .op("GetCarButton", &StoreManager::GetCarButton)
      .op("ExitCarsAndBubblesPurchase", &StoreManager::ExitCarsAndBubblesPurchase)
      .op("CarButton", &StoreManager::CarButton)
      .op("PlayerButton", &StoreManager::PlayerButton)
      .op("BackButton", &StoreManager::BackButton)
      .op("BackButtonQuit", &StoreManager::BackButtonQuit);
}
TD_DEFINE_COMPONENT(StoreManager)

namespace {

void show(const td::Handle<td::Object>& o, bool visible) {
  if (o) o->setActive(visible);
}

void write(const td::Handle<td::Text>& label, const std::string& s) {
  if (label) label->setText(s);
}

// Gives null for a null parent or a missing index, so lookups can be chained with a single test at
// the end.
td::Object* child(td::Object* o, std::size_t i) {
  return o && o->children().size() > i ? o->children()[i].get() : nullptr;
}

td::Image* faceOf(td::Button* b) {
  td::Object* face = b ? child(&b->object(), 0) : nullptr;
  return face ? face->getComponent<td::Image>() : nullptr;
}

}  // namespace

// The terms of one purchase. price refers to the component's own bubblePrice or cursorPrice, so
// raising it in upgrade() changes the price that onFrame shows and WriteRecord stores. The handles
// are references too, so an Upgrade must not outlive the call it is built for.
struct StoreManager::Upgrade {
  int& price;
  int increase;
  float levelStep;
  td::Slider* slider;
  const td::Handle<td::Object>& pivot;
  const td::Handle<td::Animator>& anim;
  bool cursor;
};

void StoreManager::onStarted() {
  storeManagerData = loadStoreRecord<StoreManagerData>(world(), kFileName);
  // Taken before showCap first runs, because a capped button has this picture replaced by the blue
  // one.
  if (td::Image* face = faceOf(_bubbleButton.get())) _previousSprite = face->sprite();
  bubblePrice = storeManagerData.BubbleUpgradePrice;
  cursorPrice = storeManagerData.CursorUpgradePrice;
  if (_bubbleSlider) _bubbleSlider->setValue(static_cast<float>(storeManagerData.BubbleSliderValue));
  if (_cursorSlider) _cursorSlider->setValue(static_cast<float>(storeManagerData.CursorSliderValue));
}

// Levels are rounded, not cut off, so a slider at 2.9999 is stored as 3. Without a slider the
// record keeps the level it was loaded with.
void StoreManager::WriteRecord() {
  if (_bubbleSlider)
    storeManagerData.BubbleSliderValue = static_cast<int>(std::lround(_bubbleSlider->value()));
  if (_cursorSlider)
    storeManagerData.CursorSliderValue = static_cast<int>(std::lround(_cursorSlider->value()));
  storeManagerData.BubbleUpgradePrice = bubblePrice;
  storeManagerData.CursorUpgradePrice = cursorPrice;
  saveStoreRecord(world(), BinarySerializer::Prepare(storeManagerData, kFileName));
}

template <class T>
T loadStoreRecord(td::World& w, std::string_view file) {
  // The last visit's save may still be on the writer thread.
  if (auto* pm = PersistanceManager::Instance(w)) pm->WaitForSaves();
  return BinarySerializer::Load<T>(file);
}
// The template's body is only in this file, so other files can link just these three types;
// another record type needs its own line here.
template StoreManagerData loadStoreRecord<StoreManagerData>(td::World&, std::string_view);
template PlayerData loadStoreRecord<PlayerData>(td::World&, std::string_view);
template PlayerCanvasData loadStoreRecord<PlayerCanvasData>(td::World&, std::string_view);

// Without a persistent object the write happens on the calling thread, and an empty save is
// dropped.
void saveStoreRecord(td::World& w, std::optional<PendingSave> save) {
  if (auto* pm = PersistanceManager::Instance(w))
    pm->SaveOther(std::move(save));
  else if (save)
    BinarySerializer::Report(BinarySerializer::Write(*save));
}

// Every refusal is decided before anything changes, so a failed purchase costs nothing and only
// clicks. With 1500 coins and a bubble price of 1000, the balance falls to 500, the next price
// becomes 1200 and the slider rises by 1.
void StoreManager::upgrade(const Upgrade& u) {
  auto* pm = PersistanceManager::Instance(world());
  if (!pm || !u.slider || pm->carData.coins < u.price || u.slider->value() >= u.slider->maxValue()) {
    click();
    return;
  }
  punch();
  // The charge must come before the increase, or the buyer would pay the next price.
  pm->carData.coins -= u.price;
  u.price += u.increase;
  if (u.pivot && _achievementParticle)
    world().instantiate(*_achievementParticle, u.pivot->transform().position(), {}, u.pivot.get());
  u.slider->setValue(u.slider->value() + u.levelStep);
  // The game state gets the new level as well as the store record: a rounded whole number for the
  // cursor, the slider's own value for the bubble.
  if (u.cursor)
    pm->carData.CursorSliderUpgradeValue = static_cast<int>(std::lround(u.slider->value()));
  else
    pm->carData.BubbleSliderUpgradeValue = u.slider->value();
  // Must follow the price and slider changes, because it reads both back from the component.
  WriteRecord();
  // The coins must not wait for the periodic save: an end in between would keep the upgrade for free.
  pm->SaveNow();
  if (u.anim) u.anim->SetTrigger("Upgrade");
}

// Each purchase adds one level and 200 to the price: 1000, 1200, 1400 and so on from the default.
void StoreManager::BubbleUpgrade() {
  upgrade({bubblePrice, 200, 1, _bubbleSlider.get(), _bubblePivot, _bubbleUpgradeAnim, false});
}

// Each purchase adds two levels and 400 to the price: 800, 1200, 1600 from the default. Ten
// purchases cover the distance from 0 to kCursorCap.
void StoreManager::CursorUpgrade() {
  upgrade({cursorPrice, 400, 2, _cursorSlider.get(), _cursorPivot, _cursorUpgradeAnim, true});
}

// The caller must have found the persistent object already, as it is used here without a test.
// count refers into carData, so SaveNow stores the charge and the added item together. With 450
// coins two refills succeed, leaving 50, and a third only clicks.
void StoreManager::refill(int& count, const td::Handle<td::Text>& label) {
  auto* pm = PersistanceManager::Instance(world());
  if (pm->carData.coins < kRefillPrice) {
    click();
    return;
  }
  punch();
  pm->carData.coins -= kRefillPrice;
  count += 1;
  write(label, td::formatInt(count));
  pm->SaveNow();
}

void StoreManager::GetBubbleButton() {
  if (auto* pm = PersistanceManager::Instance(world()))
    refill(pm->carData.HowManyBubblesLeft, _bubbleLeftTextOnPanel);
  else
    click();
}

void StoreManager::GetCarButton() {
  if (auto* pm = PersistanceManager::Instance(world()))
    refill(pm->carData.HowManyCarsLeft, _carLeftTextOnPanel);
  else
    click();
}

// The panel's count is written on opening, because onFrame refreshes only the top labels; after
// that refill() keeps it current.
void StoreManager::GetBubblePanel() {
  click();
  show(_getBubblePanel, true);
  if (auto* pm = PersistanceManager::Instance(world()))
    write(_bubbleLeftTextOnPanel, td::formatInt(pm->carData.HowManyBubblesLeft));
}

void StoreManager::GetCarPanel() {
  click();
  show(_getCarPanel, true);
  if (auto* pm = PersistanceManager::Instance(world()))
    write(_carLeftTextOnPanel, td::formatInt(pm->carData.HowManyCarsLeft));
}

// Hides both panels, so one exit operation serves whichever is open.
void StoreManager::ExitCarsAndBubblesPurchase() {
  click();
  show(_getBubblePanel, false);
  show(_getCarPanel, false);
}

// The upgrades view is the case where neither flag is set, so showView(false, false) is the way
// back from a carousel. QuitNow follows the view, which keeps the back key from leaving the store
// while a carousel is showing.
void StoreManager::showView(bool cars, bool players) {
  const bool upgrades = !cars && !players;
  show(_UpgradesCanvas, upgrades);
  show(_VehiclesAndPlayerCanvas, upgrades);
  show(_BackBut, upgrades);
  for (const auto& p : _particles)
    if (p) p->object().setActive(upgrades);
  show(_carsCanvas, cars);
  show(_CarDataCanvas, cars);
  show(_playerCanvas, players);
  show(_playerDataCanvas, players);
  show(_CarAndPanelBut, !upgrades);
  QuitNow = upgrades;
}

void StoreManager::CarButton() {
  click();
  showView(true, false);
}

void StoreManager::PlayerButton() {
  click();
  showView(false, true);
}

void StoreManager::BackButton() {
  click();
  showView(false, false);
  // showView has just set QuitNow, and the key still reads as down for the rest of this frame.
  // Without this note onFrame could take the same press as a request to leave the store.
  if (world().service<td::Input>().keyDown(td::Input::kBack)) backKeyTakenFrame_ = world().time().frameCount;
}

// Only sets flags; the next onFrame does the leaving, along the same path as the back key. Setting
// QuitNow lets it work from any view.
void StoreManager::BackButtonQuit() {
  click();
  QuitNow = true;
  BackQuit = true;
}

void StoreManager::onFrame() {
  td::World& w = world();
  auto* pm = PersistanceManager::Instance(w);
  if (pm) {
    write(TopDisplayBubbleText, td::formatInt(pm->carData.HowManyBubblesLeft));
    write(TopDisplayCarText, td::formatInt(pm->carData.HowManyCarsLeft));
  }

  const bool backKey =
      w.service<td::Input>().keyDown(td::Input::kBack) && backKeyTakenFrame_ != w.time().frameCount;
  // A back key press that closes a panel is used up by that. BackQuit stays set, so after closing
  // a panel the following frame goes on to leave.
  if ((backKey || BackQuit) && QuitNow && !leaving_) {
    const bool panelOpen =
        (_getBubblePanel && _getBubblePanel->activeSelf()) || (_getCarPanel && _getCarPanel->activeSelf());
    if (panelOpen) {
      show(_getBubblePanel, false);
      show(_getCarPanel, false);
    } else {
      // Set before the routine starts, so later frames during the fade cannot save again or start
      // a second scene load.
      leaving_ = true;
      WriteRecord();
      GameSession::of(w).FromShop = true;
      if (_panAnim) _panAnim->SetTrigger("PanelFadeIn");
      startRoutine(PanelFadeStartMenu());
    }
  }

  if (pm) {
    const std::string coins = td::formatInt(pm->carData.coins);
    write(TopDisplayCoinsText, coins);
    // Fills at most the first two labels; a shorter list is fine, and further entries are left
    // untouched.
    for (std::size_t i = 0; i < _coinText.size() && i < 2; ++i) write(_coinText[i], coins);
  }

  // Worked out from the sliders each frame, so a purchase that reaches the cap changes its button
  // without a call from upgrade(). If a slider is missing, the loaded flag stands.
  if (_bubbleSlider) storeManagerData.BubbleUpdraded = _bubbleSlider->value() >= _bubbleSlider->maxValue();
  if (_cursorSlider) storeManagerData.CursorUpdraded = _cursorSlider->value() >= kCursorCap;
  showCap(_cursorButton.get(), storeManagerData.CursorUpdraded);
  showCap(_bubbleButton.get(), storeManagerData.BubbleUpdraded);

  if (_bubbleSlider) {
    // A capped upgrade's price is no longer written, so it cannot replace the text that showCap
    // sets.
    if (!storeManagerData.BubbleUpdraded) write(_bubblePriceText, td::formatInt(bubblePrice));
    write(_magnitudeBubbleText, td::formatShortest(_bubbleSlider->value()));
  }
  if (_cursorSlider) {
    if (!storeManagerData.CursorUpdraded) write(_CursorPriceText, td::formatInt(cursorPrice));
    write(_magnitudeCursorText, td::formatShortest(_cursorSlider->value()));
  }
}

// Relies on the button's layout: its first child is the face, whose first child is hidden at the
// cap and whose second carries the text. The uncapped picture was taken from the bubble button and
// serves both buttons.
void StoreManager::showCap(td::Button* button, bool capped) {
  if (!button) return;
  button->interactable = !capped;
  td::Object* face = child(&button->object(), 0);
  if (!face) return;
  if (auto* image = face->getComponent<td::Image>())
    image->setSprite(capped ? _blueButtonSprite : _previousSprite);
  if (td::Object* mark = child(face, 0)) mark->setActive(!capped);
  if (capped)
    if (td::Object* label = child(face, 1))
      if (auto* text = label->getComponent<td::Text>()) text->setText(kMaxLabel);
}

// Waiting in a routine lets frames continue, so the fade triggered in onFrame can play before the
// scene changes.
td::Routine StoreManager::PanelFadeStartMenu() {
  co_await td::WaitSeconds{kFadeSeconds};
  world().loadScene(scenes::kMainMenu);
}

// WriteRecord may only hand the save to the writer thread, so the wait must come after it or the
// program could end first.
void StoreManager::onAppQuit() {
  WriteRecord();
  if (auto* pm = PersistanceManager::Instance(world())) pm->WaitForSaves();
}

void StoreManager::click() {
  if (auto* pm = PersistanceManager::Instance(world())) pm->NormalClick();
}

void StoreManager::punch() {
  if (auto* pm = PersistanceManager::Instance(world())) pm->BuyButtons();
}
