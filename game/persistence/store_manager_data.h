// StoreManagerData: the store's prices and slider positions (file "storedata").
#pragma once

#include <cstdint>

struct StoreManagerData {
  std::int32_t BubbleUpgradePrice = 1000;
  std::int32_t CursorUpgradePrice = 800;
  std::int32_t BubbleSliderValue = 5;
  std::int32_t CursorSliderValue = 8;
  bool CursorUpdraded = false;
  bool BubbleUpdraded = false;
};
