// The owned flags of a carousel record (`Select`), whatever their number in the file: a flag the file
// does not hold is an item not owned, and owning it makes room for it.
#pragma once

#include <cstddef>
#include <vector>

/// Whether item `index` is owned; false for an index past the flags and for a negative one.
inline bool isOwned(const std::vector<bool>& select, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < select.size() &&
         select[static_cast<std::size_t>(index)];
}

/// Marks item `index` owned, adding flags (not owned) up to it when the record holds fewer.
inline void markOwned(std::vector<bool>& select, int index) {
  if (index < 0) return;
  const auto i = static_cast<std::size_t>(index);
  if (select.size() <= i) select.resize(i + 1, false);
  select[i] = true;
}
