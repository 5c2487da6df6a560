// PlayerCanvasData: the character carousel's choice and owned characters (file "playercanvasdata").
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PlayerCanvasData {
  /// Entries of a new record: one per character.
  static constexpr std::size_t kDefaultLength = 11;

  std::int32_t Selected = 0;
  /// Entry i is true once item i has been bought. A file may hold any number of entries, which are
  /// kept as they are; see owned_items.h for reading and setting one.
  std::vector<bool> Select = std::vector<bool>(kDefaultLength, false);
};
