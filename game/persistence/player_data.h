// PlayerData: the vehicle carousel's choice and owned vehicles (file "playerdata").
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PlayerData {
  /// Entries of a new record: one per vehicle.
  static constexpr std::size_t kDefaultLength = 8;

  std::int32_t Selected = 0;
  /// Entry i is true once item i has been bought. A file may hold any number of entries, which are
  /// kept as they are; see owned_items.h for reading and setting one.
  std::vector<bool> Select = std::vector<bool>(kDefaultLength, false);
};
