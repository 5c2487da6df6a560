#include "game/persistence/record_codec.h"

std::span<const nrbf::RecordSpec* const> allRecordSpecs() {
  static constexpr std::array<const nrbf::RecordSpec*, 4> kSpecs{
      &recordSpec<CarIndexData>(), &recordSpec<StoreManagerData>(), &recordSpec<PlayerData>(),
      &recordSpec<PlayerCanvasData>()};
  return kSpecs;
}
