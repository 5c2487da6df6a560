// Strict decoder of the save records from an MS-NRBF stream. It follows the format's rules for every
// record it meets, but builds nothing that the stream names: it only fills in the one record it knows.
#pragma once

#include <cstddef>
#include <span>

#include "game/persistence/nrbf_format.h"

namespace nrbf {

/// Upper bound on the size of a save file that the game will read (the records are a few hundred bytes).
inline constexpr std::size_t kMaxStreamBytes = 1 << 20;

/// Decodes `stream`: one MS-NRBF stream, nothing after its message end, whose root object is a record
/// of one of `layouts` (chosen by its class name), with the layout's members and types in any order. Other
/// well-formed records around the root (other objects, strings, nulls, libraries, references) are read
/// by the format's rules and dropped; any ids and library names are accepted. Throws nrbf::Error,
/// naming what was expected and at which byte, for everything else. Reads each byte once, without
/// recursion, and allocates only in proportion to the bytes read.
RecordValues read(std::span<const std::byte> stream, std::span<const RecordLayout* const> layouts);

}  // namespace nrbf
