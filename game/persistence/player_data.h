// PlayerData: the vehicle carousel's choice and owned vehicles (file "playerdata").
#pragma once

#include <array>
#include <cstdint>

struct PlayerData {
  std::int32_t Selected = 0;
  std::array<bool, 8> Select{};
};
