// The item carousel that both store carousels are: a row of item pictures that slides so the item shown
// sits in the middle, moved by swipes or the scroll buttons, with the item's name, a speed and a time
// bar, and one button that buys the item shown, chooses it when owned, or says it is the one in use.
// What is owned and chosen is kept in the carousel's record; the choice also goes into the game state.
// carsShopChanger and playerShopChanger are this design with their own record, file and index field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/persistence/car_index_data.h"
#include "game/persistence/player_canvas_data.h"
#include "game/persistence/player_data.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/core/template.h"
#include "platform/render/sprite.h"

namespace td {
class Button;
class Slider;
class Text;
}  // namespace td
class StoreManager;

/// One row of a carousel: an item as the store shows and sells it.
struct ShopData {
  int _priceS = 0;
  std::string _nameS;
  float speedS = 0;
  float TimeS = 0;
  /// Owned; content marks the items owned from the start.
  bool Selected = false;
  /// The item in use.
  bool CLickedOnSelect = false;
};

namespace td {
template <>
struct FieldTraits<ShopData> {
  static void read(const nlohmann::json& j, ShopData& out, LoadContext& ctx);
};
}  // namespace td

template <class Record>
class ShopChanger : public td::Behaviour {
 public:
  static constexpr float kSwipeThreshold = 20;
  static constexpr float kBarRate = 0.8f;

  std::vector<ShopData> ShopDataList;
  Record playerData;
  /// The item shown.
  int clicks = 0;
  /// The highest index scrolling reaches.
  int clickMax = 7;
  td::Vec3 myPos;
  float lerpTime = 5;
  std::vector<td::Handle<td::Object>> _childTrans;
  td::Vec2 fingerDown, fingerUp;
  bool detectSwipeOnlyAfterRelease = false;
  float SWIPE_THRESHOLD = kSwipeThreshold;
  /// The balance as the carousel last read it from the game state.
  int Coins = 0;
  td::Sprite _originalImage;
  td::Handle<StoreManager> _storeManager;

  td::Handle<td::Text> _name, _price, SpeedText, TimeText, CoinsText;
  td::Handle<td::Slider> _speedSlider, _timeSlider;
  float MaxValue = 10;
  td::Handle<td::Button> _PriceButton;
  td::Sprite _selectButtonImage;
  std::vector<td::Handle<td::Text>> _whomToAdd;
  std::vector<std::string> _referingToWhat;
  td::Handle<td::Object> _bigAchievementPivot;
  td::TemplateRef _bigAchievementParticle;

  void BuyCarButton();
  void RightScroll();
  void LeftScroll();
  void ScrollSound();

  void onEnabled() override;
  void onStarted() override;
  void onFrame() override;
  void onAppQuit() override;

  /// Writes the record to its file unless the file already holds these bytes from this carousel.
  void SaveRecord();

 protected:
  ShopChanger(const char* className, const char* fileName, std::int32_t CarIndexData::*indexField)
      : className_(className), fileName_(fileName), indexField_(indexField) {}
  ShopChanger(const ShopChanger& o);

  template <class D>
  static void reflectCarousel(td::Reflect<D>& r);

 private:
  void loadRecord();
  /// Steps 1.8 to 1.11 of start-up, shared with each later enable.
  void showInUse();
  void retarget();
  void choose(bool bought);
  void displayItem(float dt);
  void swipeCheck();
  void gestures();
  int readCoins();
  void writeCoins();
  void click();
  void punch();

  const char* className_;
  const char* fileName_;
  std::int32_t CarIndexData::*indexField_;
  bool started_ = false;
  std::vector<std::byte> lastSaved_;
  std::string lastSavedPath_;
  /// The mouse as a finger: where it was last frame while held.
  bool mouseDown_ = false;
  // A finger counts from a touch that began while the carousel was shown: one that began on the button
  // that opened it, or ended after it was hidden, must not swipe.
  bool fingerTracked_ = false;
  td::Vec2 mouseAt_;
};

extern template class ShopChanger<PlayerData>;
extern template class ShopChanger<PlayerCanvasData>;
