// PlayerCanvasData: the character carousel's choice and owned characters (file "playercanvasdata").
#pragma once

#include <array>
#include <cstdint>

struct PlayerCanvasData {
  std::int32_t Selected = 0;
  std::array<bool, 11> Select{};
};
