/*
 * Gathers the layouts in one static table, so the returned span stays valid after the call.
 */
#include "game/persistence/record_codec.h"

std::span<const nrbf::RecordLayout* const> allRecordLayouts() {
  static constexpr std::array<const nrbf::RecordLayout*, 4> kLayouts{
      &recordLayout<CarIndexData>(), &recordLayout<StoreManagerData>(), &recordLayout<PlayerData>(),
      &recordLayout<PlayerCanvasData>()};
  return kLayouts;
}
