// CarIndexData: the game-state record (file "cardata"), owned by the persistent object.
#pragma once

#include <cstdint>

struct CarIndexData {
  std::int32_t CarIndex = 0;
  std::int32_t coins = 1000;
  std::int32_t BubbleUpgradeValue = 5;
  std::int32_t CursorUpgradeValue = 10;
  std::int32_t PlayerIndex = 0;
  std::int32_t HowManyCarsLeft = 10;
  std::int32_t HowManyBubblesLeft = 10;
  std::int32_t CursorSliderUpgradeValue = 8;
  float BubbleSliderUpgradeValue = 5.0f;
  std::int32_t LevelIndex = 3;
};
