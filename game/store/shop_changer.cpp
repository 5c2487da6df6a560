/*
 * Runs a store carousel: a row of item pictures that slides sideways to the item being looked at,
 * shows its name, price and stats, and lets a button buy or pick it. Start-up and each later
 * enable load the saved record and pass it on to the item rows and the shared game state. Each
 * frame then reads the balance, turns swipes into scroll steps, eases the row and the bars, and
 * saves the record if it changed. The index in clicks ties scrolling, display and buying together.
 */
#include "game/store/shop_changer.h"

#include <algorithm>
#include <cmath>

#include "game/persistence/behaviours/persistance_manager.h"
#include "game/persistence/binary_serializer.h"
#include "game/persistence/owned_items.h"
#include "game/persistence/player_canvas_data.h"
#include "game/persistence/player_data.h"
#include "game/store/cars_shop_changer.h"
#include "game/store/player_shop_changer.h"
#include "game/store/store_manager.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/number_format.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace td {
void FieldTraits<ShopData>::read(const nlohmann::json& j, ShopData& out, td::LoadContext& ctx) {
  if (!j.is_object())
    ctx.fail("expects an item {\"_priceS\", \"_nameS\", \"speedS\", \"TimeS\", ...}, got " + describeJson(j));
  // Starting from a fresh item gives the keys that are left out their defaults instead of values
  // already in out.
  out = ShopData{};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    // The limits keep the cast within a 32-bit int and rule out a negative price, which would turn
    // a purchase into a gain.
    if (k == "_priceS")
      out._priceS = static_cast<int>(contentWhole(*it, ctx, 0, 2147483647));
    else if (k == "_nameS")
      FieldTraits<std::string>::read(*it, out._nameS, ctx);
    else if (k == "speedS")
      out.speedS = contentFloat(*it, ctx);
    else if (k == "TimeS")
      out.TimeS = contentFloat(*it, ctx);
    else if (k == "Selected")
      FieldTraits<bool>::read(*it, out.Selected, ctx);
    else if (k == "CLickedOnSelect")
      FieldTraits<bool>::read(*it, out.CLickedOnSelect, ctx);
    else
      ctx.fail("has no item setting '" + k + "' (_priceS, _nameS, speedS, TimeS, Selected, CLickedOnSelect)");
  }
}
}  // namespace td

namespace {

void write(const td::Handle<td::Text>& label, const std::string& s) {
  if (label) label->setText(s);
}

/// Halves go to the even neighbour.
std::string rounded(float v) {
  // nearbyint follows the current rounding mode; the default one takes 2.5 to 2 and 3.5 to 4.
  return td::formatInt(static_cast<long long>(std::nearbyint(v)));
}

// Accepts a null object and an index past the end, answering nullptr to both, so lookups can be
// chained without a test between them.
td::Object* child(td::Object* o, std::size_t i) {
  return o && o->children().size() > i ? o->children()[i].get() : nullptr;
}

// Does not limit fraction itself, so callers keep it within 0..1: from 10 to 20 with 0.25 gives
// 12.5, while 1.5 would overshoot to 25.
float toward(float from, float to, float fraction) {
  return from + (to - from) * fraction;
}

}  // namespace

// D is the concrete shop class and must derive from this template. The members belong to the base,
// so each pointer is cast to a member of D before it goes to D's reflection.
template <class Record>
template <class D>
void ShopChanger<Record>::reflectCarousel(td::Reflect<D>& r) {
  using S = ShopChanger<Record>;
  r.field("ShopDataList", static_cast<std::vector<ShopData> D::*>(&S::ShopDataList))
      .field("clickMax", static_cast<int D::*>(&S::clickMax))
      .field("lerpTime", static_cast<float D::*>(&S::lerpTime))
      .field("detectSwipeOnlyAfterRelease", static_cast<bool D::*>(&S::detectSwipeOnlyAfterRelease))
      .field("SWIPE_THRESHOLD", static_cast<float D::*>(&S::SWIPE_THRESHOLD))
      .field("_name", static_cast<td::Handle<td::Text> D::*>(&S::_name))
      .field("_price", static_cast<td::Handle<td::Text> D::*>(&S::_price))
      .field("SpeedText", static_cast<td::Handle<td::Text> D::*>(&S::SpeedText))
      .field("TimeText", static_cast<td::Handle<td::Text> D::*>(&S::TimeText))
      .field("CoinsText", static_cast<td::Handle<td::Text> D::*>(&S::CoinsText))
      .field("_speedSlider", static_cast<td::Handle<td::Slider> D::*>(&S::_speedSlider))
      .field("_timeSlider", static_cast<td::Handle<td::Slider> D::*>(&S::_timeSlider))
      .field("MaxValue", static_cast<float D::*>(&S::MaxValue))
      .field("_PriceButton", static_cast<td::Handle<td::Button> D::*>(&S::_PriceButton))
      .field("_selectButtonImage", static_cast<td::Sprite D::*>(&S::_selectButtonImage))
      .field("_whomToAdd", static_cast<std::vector<td::Handle<td::Text>> D::*>(&S::_whomToAdd))
      .field("_referingToWhat", static_cast<std::vector<std::string> D::*>(&S::_referingToWhat))
      .field("_bigAchievementPivot", static_cast<td::Handle<td::Object> D::*>(&S::_bigAchievementPivot))
      .field("_bigAchievementParticle", static_cast<td::TemplateRef D::*>(&S::_bigAchievementParticle))
      .op("BuyCarButton", static_cast<void (D::*)()>(&S::BuyCarButton))
      .op("RightScroll", static_cast<void (D::*)()>(&S::RightScroll))
      .op("LeftScroll", static_cast<void (D::*)()>(&S::LeftScroll))
      .op("ScrollSound", static_cast<void (D::*)()>(&S::ScrollSound));
}

// Copies what content configures and what the concrete class passes in, but not the running state:
// the record, the scroll position, the child list and started_ begin afresh, so a copy goes
// through its own start-up. A new content field has to be added to this list too, or copies lose
// its value.
template <class Record>
ShopChanger<Record>::ShopChanger(const ShopChanger& o)
    : td::Behaviour(o),
      ShopDataList(o.ShopDataList),
      clickMax(o.clickMax),
      lerpTime(o.lerpTime),
      detectSwipeOnlyAfterRelease(o.detectSwipeOnlyAfterRelease),
      SWIPE_THRESHOLD(o.SWIPE_THRESHOLD),
      _name(o._name),
      _price(o._price),
      SpeedText(o.SpeedText),
      TimeText(o.TimeText),
      CoinsText(o.CoinsText),
      _speedSlider(o._speedSlider),
      _timeSlider(o._timeSlider),
      MaxValue(o.MaxValue),
      _PriceButton(o._PriceButton),
      _selectButtonImage(o._selectButtonImage),
      _whomToAdd(o._whomToAdd),
      _referingToWhat(o._referingToWhat),
      _bigAchievementPivot(o._bigAchievementPivot),
      _bigAchievementParticle(o._bigAchievementParticle),
      className_(o.className_),
      fileName_(o.fileName_),
      indexField_(o.indexField_) {}

// The order matters: the record must be loaded, the child list built and clickMax corrected before
// showInUse picks the item and aims the row at it. started_ goes up last, which opens onEnabled
// and onAppQuit.
template <class Record>
void ShopChanger<Record>::onStarted() {
  td::World& w = world();
  _storeManager = w.findObjectOfType<StoreManager>();
  // Stops at the shorter list: three labels with two strings fill two labels.
  for (std::size_t i = 0; i < _whomToAdd.size() && i < _referingToWhat.size(); ++i)
    write(_whomToAdd[i], _referingToWhat[i]);
  if (_timeSlider) _timeSlider->setMaxValue(MaxValue);
  loadRecord();
  // Remembers the button's own picture before displayItem first swaps it, so that items still for
  // sale can get it back.
  if (td::Object* face = _PriceButton ? child(&_PriceButton->object(), 0) : nullptr)
    if (auto* image = face->getComponent<td::Image>()) _originalImage = image->sprite();
  _childTrans.clear();
  for (const auto& c : object().children()) _childTrans.emplace_back(c.get());
  // The row begins at x 0 and slides from there to the item in use.
  const td::Vec3 at = transform().localPosition();
  transform().setLocalPosition({0, at.y, at.z});
  if (ShopDataList.empty()) {
    w.log().write(std::string(className_) + " on '" + object().path() + "': no items");
  } else if (clickMax > static_cast<int>(ShopDataList.size()) - 1 || clickMax < 0) {
    w.log().write(std::string(className_) + " on '" + object().path() + "': clickMax " +
                  std::to_string(clickMax) + " is past the last item, using " +
                  std::to_string(ShopDataList.size() - 1));
    // With 5 items and a clickMax of 7 this gives 4, so scrolling stops at the last item.
    clickMax = static_cast<int>(ShopDataList.size()) - 1;
  }
  showInUse();
  started_ = true;
}

template <class Record>
void ShopChanger<Record>::onEnabled() {
  // The first enable comes before start-up, which does all of this itself.
  if (!started_) return;
  // Drops a swipe left half done when the carousel was disabled; a finger still down is ignored
  // until it touches anew.
  fingerTracked_ = mouseDown_ = false;
  loadRecord();
  showInUse();
}

template <class Record>
void ShopChanger<Record>::loadRecord() {
  playerData = loadStoreRecord<Record>(world(), fileName_);
  // An item needs its row and its picture to be shown.
  const int n = static_cast<int>(std::min(ShopDataList.size(), object().children().size()));
  // With 5 rows but 4 pictures n is 4, so a saved choice of 4 falls back to item 0. With no items
  // the saved choice is left as it is.
  if (n > 0 && (playerData.Selected < 0 || playerData.Selected >= n)) {
    world().log().write(std::string(className_) + ": saved choice " + std::to_string(playerData.Selected) +
                        " is not an item, using item 0");
    playerData.Selected = 0;
  }
}

// Carries the loaded record over to the rows. Mind the names: on a row, Selected means owned and
// CLickedOnSelect means in use, while in the record Selected is the index in use and Select holds
// the owned items.
template <class Record>
void ShopChanger<Record>::showInUse() {
  const int selected = playerData.Selected;
  auto* pm = PersistanceManager::Instance(world());
  for (std::size_t i = 0; i < ShopDataList.size(); ++i) {
    ShopData& row = ShopDataList[i];
    row.CLickedOnSelect = false;
    if (static_cast<int>(i) != selected) continue;
    clicks = selected;
    row.CLickedOnSelect = true;
    if (pm) pm->carData.*indexField_ = selected;
  }
  retarget();
  // Only adds ownership: a row that content already marks as Selected stays owned even if the
  // record does not list it.
  for (std::size_t i = 0; i < ShopDataList.size(); ++i)
    if (isOwned(playerData.Select, static_cast<int>(i))) ShopDataList[i].Selected = true;
  Coins = readCoins();
}

// Aims the row so that the current item lands on the origin of the row's parent: a picture at x
// 800 gives a target of x -800. onFrame does the moving.
template <class Record>
void ShopChanger<Record>::retarget() {
  // A negative index would wrap to a huge unsigned one. An index without a picture leaves the old
  // target in place.
  const auto i = static_cast<std::size_t>(std::max(clicks, 0));
  if (i < _childTrans.size() && _childTrans[i]) myPos = -_childTrans[i]->transform().localPosition();
}

// Without a persistent object the shop goes on with the balance it last held.
template <class Record>
int ShopChanger<Record>::readCoins() {
  auto* pm = PersistanceManager::Instance(world());
  return pm ? pm->carData.coins : Coins;
}

template <class Record>
void ShopChanger<Record>::writeCoins() {
  if (auto* pm = PersistanceManager::Instance(world())) pm->carData.coins = Coins;
}

template <class Record>
void ShopChanger<Record>::onFrame() {
  td::World& w = world();
  // The balance is the game state's: coins spent or earned elsewhere meanwhile are not undone.
  Coins = readCoins();
  // Comes before the slide, so a swipe already moves the row in the same frame.
  gestures();

  const float dt = static_cast<float>(w.time().deltaTime);
  const td::Vec3 at = transform().localPosition();
  // A rate outside 0..10 from content must not push the row away or past its target.
  const float slide = std::clamp(lerpTime * dt, 0.0f, 1.0f);
  // Closes a share of the remaining gap: with lerpTime 10, a frame of 0.016 s covers 16% of it,
  // and one of 0.2 s gives 2, held at 1, so the row lands exactly.
  transform().setLocalPosition({toward(at.x, myPos.x, slide), at.y, at.z});

  // Each call shows the same current item and moves the bars one more step, so the number of rows
  // sets their speed: with 5 rows and a step of 0.1, about 59% of the gap is left after one frame.
  for (std::size_t k = 0; k < ShopDataList.size(); ++k) displayItem(dt);
  write(CoinsText, td::formatInt(Coins));
  SaveRecord();

  if (w.service<td::Input>().keyDown(td::Input::kBack)) {
    writeCoins();
    if (_storeManager) _storeManager->BackButton();
  }
}

template <class Record>
void ShopChanger<Record>::displayItem(float dt) {
  if (clicks < 0 || clicks >= static_cast<int>(ShopDataList.size())) return;
  const ShopData& row = ShopDataList[static_cast<std::size_t>(clicks)];
  // The numbers come from the bars and not from the row, so they count along while the bars move.
  if (_speedSlider) write(SpeedText, rounded(_speedSlider->value()));
  if (_timeSlider) write(TimeText, rounded(_timeSlider->value()));
  write(_name, row._nameS);
  td::Object* face = _PriceButton ? child(&_PriceButton->object(), 0) : nullptr;
  td::Image* image = face ? face->getComponent<td::Image>() : nullptr;
  td::Object* coinMark = child(face, 0);
  if (!row.Selected && !row.CLickedOnSelect) {
    if (image) image->setSprite(_originalImage);
    write(_price, td::formatInt(row._priceS));
    if (coinMark) coinMark->setActive(true);
  }
  const float f = std::min(1.0f, kBarRate * dt);
  if (_speedSlider) _speedSlider->setValue(toward(_speedSlider->value(), row.speedS, f));
  if (_timeSlider) _timeSlider->setValue(toward(_timeSlider->value(), row.TimeS, f));
  // Either flag is enough, so the item in use reads as selected even when its row is not marked
  // owned.
  if (row.Selected || row.CLickedOnSelect) {
    if (image) image->setSprite(_selectButtonImage);
    write(_price, row.CLickedOnSelect ? "<#FFF533>Selected</color>" : "Select");
    if (coinMark) coinMark->setActive(false);
  }
}

template <class Record>
void ShopChanger<Record>::SaveRecord() {
  auto save = BinarySerializer::Prepare(playerData, fileName_);
  if (!save) return;
  // The record is written every frame while shown; the device only sees the ones that change it.
  if (save->stream == lastSaved_ && save->path == lastSavedPath_) return;
  // Both values must be copied before the save is moved away below.
  lastSaved_ = save->stream;
  lastSavedPath_ = save->path;
  saveStoreRecord(world(), std::move(save));
}

// Feeds touches, or else the mouse, through one tracker as Began, Moved and Ended. All fingers
// share a single pair of points, so a second finger's Began restarts the swipe.
template <class Record>
void ShopChanger<Record>::gestures() {
  td::World& w = world();
  const td::Input& in = w.service<td::Input>();
  auto touch = [this](td::TouchPhase phase, td::Vec2 p) {
    if (phase == td::TouchPhase::Began) {
      fingerUp = fingerDown = p;
      fingerTracked_ = true;
    } else if (!fingerTracked_) {
      return;
    } else if (phase == td::TouchPhase::Moved) {
      // In this mode the movement is judged once, from the start point to the release.
      if (detectSwipeOnlyAfterRelease) return;
      fingerDown = p;
      swipeCheck();
    } else if (phase == td::TouchPhase::Ended) {
      fingerDown = p;
      fingerTracked_ = false;
      swipeCheck();
    }
  };
  if (!in.touches().empty()) {
    // Forgets a mouse press under way, so it cannot carry on once the touches are gone.
    mouseDown_ = false;
    for (const td::Touch& t : in.touches()) touch(t.phase, t.position);
    return;
  }
  // Without a touch screen the mouse is the finger.
  const td::Vec2 p = in.pointerPosition();
  if (in.pointerPressedThisFrame()) {
    touch(td::TouchPhase::Began, p);
    mouseDown_ = true;
  } else if (mouseDown_ && in.pointerHeld() && (p.x != mouseAt_.x || p.y != mouseAt_.y)) {
    touch(td::TouchPhase::Moved, p);
  }
  if (mouseDown_ && in.pointerReleasedThisFrame()) {
    touch(td::TouchPhase::Ended, p);
    mouseDown_ = false;
  }
  mouseAt_ = p;
}

// Despite the names, fingerUp is where the swipe is measured from and fingerDown is the latest
// point. Below the threshold, or on an exact diagonal, the start stays put and the distance keeps
// growing.
template <class Record>
void ShopChanger<Record>::swipeCheck() {
  const float vertical = std::abs(fingerDown.y - fingerUp.y);
  const float horizontal = std::abs(fingerDown.x - fingerUp.x);
  if (vertical > SWIPE_THRESHOLD && vertical > horizontal) {
    // A vertical swipe: eaten.
  } else if (horizontal > SWIPE_THRESHOLD && horizontal > vertical) {
    // The row follows the finger: moving right brings in the item on the left, one index lower.
    if (fingerDown.x - fingerUp.x > 0) {
      LeftScroll();
      world().log().write("Swipe Right");
    } else {
      RightScroll();
      world().log().write("Swipe Left");
    }
  } else {
    return;
  }
  // Measuring starts again here, so one long drag can step several items: with a threshold of 50,
  // moves reaching 60 and then 120 scroll twice.
  fingerUp = fingerDown;
}

// Stops at clickMax without wrapping round to the first item.
template <class Record>
void ShopChanger<Record>::RightScroll() {
  clicks = std::min(clicks + 1, clickMax);
  world().log().write(std::to_string(clicks));
  retarget();
}

template <class Record>
void ShopChanger<Record>::LeftScroll() {
  clicks = std::max(clicks - 1, 0);
  world().log().write(std::to_string(clicks));
  retarget();
}

template <class Record>
void ShopChanger<Record>::ScrollSound() {
  click();
}

// Picks the current item if it is owned, buys it if the balance covers the price, and otherwise
// just clicks. The balance is read again because a press need not fall after this frame's onFrame.
template <class Record>
void ShopChanger<Record>::BuyCarButton() {
  Coins = readCoins();
  writeCoins();
  // An empty list gets here, since onStarted corrects clickMax only when there are items.
  if (clicks < 0 || clicks >= static_cast<int>(ShopDataList.size())) {
    click();
    return;
  }
  ShopData& row = ShopDataList[static_cast<std::size_t>(clicks)];
  if (row.Selected) {
    click();
    choose(false);
    return;
  }
  // A balance equal to the price is enough: 100 coins buy an item at 100 and leave 0.
  if (Coins < row._priceS) {
    click();
    return;
  }
  Coins -= row._priceS;
  writeCoins();
  row.Selected = true;
  row.CLickedOnSelect = true;
  // Must run before the saves below, as it puts the new item into the record and its index into
  // carData.
  choose(true);
  // The price must reach the disk with the item: an end before the next periodic save would keep both.
  if (auto* pm = PersistanceManager::Instance(world())) pm->SaveNow();
  SaveRecord();
}

// Makes the current item the one in use, in its row, the record and the shared game state. Owned
// rows are written to the record on the way, including those that only content marks as owned.
template <class Record>
void ShopChanger<Record>::choose(bool bought) {
  auto* pm = PersistanceManager::Instance(world());
  for (std::size_t i = 0; i < ShopDataList.size(); ++i) {
    ShopData& row = ShopDataList[i];
    const int index = static_cast<int>(i);
    if (row.Selected) {
      markOwned(playerData.Select, index);
      // Cleared before the index test, so the chosen row gets its mark back further down in the
      // same pass.
      row.CLickedOnSelect = false;
    }
    if (index != clicks) continue;
    playerData.Selected = index;
    row.CLickedOnSelect = true;
    if (pm) pm->carData.*indexField_ = clicks;
    if (bought) {
      if (_bigAchievementParticle && _bigAchievementPivot)
        world().instantiate(*_bigAchievementParticle, _bigAchievementPivot->transform().position(), {},
                            _bigAchievementPivot.get());
      punch();
    }
  }
}

template <class Record>
void ShopChanger<Record>::onAppQuit() {
  // Before start-up the record has not been loaded, and saving it would replace the stored one.
  if (!started_) return;
  saveStoreRecord(world(), BinarySerializer::Prepare(playerData, fileName_));
  // Waits only after the record has been handed over, so that this save is covered as well.
  if (auto* pm = PersistanceManager::Instance(world())) pm->WaitForSaves();
}

template <class Record>
void ShopChanger<Record>::click() {
  if (auto* pm = PersistanceManager::Instance(world())) pm->NormalClick();
}

template <class Record>
void ShopChanger<Record>::punch() {
  if (auto* pm = PersistanceManager::Instance(world())) pm->BuyButtons();
}

// The template bodies are in this source file, so the concrete shops link against these
// instantiations. Another shop needs its record type here and its own reflectCarousel line.
template class ShopChanger<PlayerData>;
template class ShopChanger<PlayerCanvasData>;
template void ShopChanger<PlayerData>::reflectCarousel(td::Reflect<carsShopChanger>&);
template void ShopChanger<PlayerCanvasData>::reflectCarousel(td::Reflect<playerShopChanger>&);
