// Writes one save record as one MS-NRBF stream, byte for byte in the layout the save files use:
// header, library, the class with its member types, the values, the Boolean array, message end.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "game/persistence/nrbf_format.h"

namespace nrbf {

/// The library name written into every save file: the code library that declares the records.
inline constexpr std::string_view kLibraryName =
    "Tugdoll, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

/// Replaces `out` with the stream of `values` (whose layout must be set).
void write(const RecordValues& values, std::vector<std::byte>& out,
           std::string_view libraryName = kLibraryName);

}  // namespace nrbf
