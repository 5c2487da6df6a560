/*
 * Serializes one RecordValues into the caller's byte vector. The write function walks the layout
 * in stream order and hands each piece to Out, which appends integers low byte first and strings
 * with their length in front. Names and kinds come from the layout, data from scalars and flags. A
 * scalar is matched to its member by index alone, so the values must have been filled in the order
 * of that layout.
 */
#include "game/persistence/nrbf_writer.h"

#include <cstdint>

namespace nrbf {
namespace {

// Ids as the save files use them: the root object 1, its library 2, the Boolean array 3.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kArrayId = 3;

class Out {
 public:
  explicit Out(std::vector<std::byte>& bytes) : bytes_(bytes) {}
  void u8(std::uint8_t v) { bytes_.push_back(static_cast<std::byte>(v)); }
  void u32(std::uint32_t v) {
    // Shifting fixes the byte order whatever the host's own: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  // Length-prefixed string: the UTF-8 byte count in 7-bit groups, low group first.
  void string(std::string_view s) {
    std::uint32_t n = static_cast<std::uint32_t>(s.size());
    // The top bit says that another group follows. A length of 300 goes out as AC 02; an empty
    // string skips the loop and writes a single 0.
    while (n >= 0x80) {
      u8(static_cast<std::uint8_t>(n | 0x80));
      n >>= 7;
    }
    u8(static_cast<std::uint8_t>(n));
    for (char c : s) u8(static_cast<std::uint8_t>(c));
  }

 private:
  std::vector<std::byte>& bytes_;
};

std::uint8_t primitiveOf(MemberKind kind) {
  switch (kind) {
    case MemberKind::kInt32:
      return kInt32;
    case MemberKind::kSingle:
      return kSingle;
    case MemberKind::kBoolean:
    case MemberKind::kBooleanArray:
      return kBoolean;
  }
  return kBoolean;
}

}  // namespace

void write(const RecordValues& values, std::vector<std::byte>& out, std::string_view libraryName) {
  const RecordLayout& layout = *values.layout;
  out.clear();
  out.reserve(64 + libraryName.size() + layout.className.size() + layout.members.size() * 32 +
              values.flags.size());
  Out o(out);

  o.u8(kSerializedStreamHeader);
  o.i32(kRootId);
  o.i32(-1);  // header id
  o.i32(1);   // major version
  o.i32(0);   // minor version

  o.u8(kBinaryLibrary);
  o.i32(kLibraryId);
  o.string(libraryName);

  o.u8(kClassWithMembersAndTypes);
  o.i32(kRootId);
  o.string(layout.className);
  o.i32(static_cast<std::int32_t>(layout.members.size()));
  for (const MemberLayout& m : layout.members) o.string(m.name);
  // All kind bytes must precede all primitive type bytes, so these two loops cannot be merged.
  for (const MemberLayout& m : layout.members)
    o.u8(m.kind == MemberKind::kBooleanArray ? kPrimitiveArray : kPrimitive);
  for (const MemberLayout& m : layout.members) o.u8(primitiveOf(m.kind));
  o.i32(kLibraryId);

  bool hasArray = false;
  for (std::size_t i = 0; i < layout.members.size(); ++i) {
    switch (layout.members[i].kind) {
      case MemberKind::kInt32:
      case MemberKind::kSingle:
        // Floats already lie in scalars as their bit pattern, so both kinds are written alike.
        o.u32(values.scalars[i]);
        break;
      case MemberKind::kBoolean:
        o.u8(values.scalars[i] != 0 ? 1 : 0);
        break;
      case MemberKind::kBooleanArray:
        // Only a reference stands here; the array itself follows the class record under the same
        // id.
        o.u8(kMemberReference);
        o.i32(kArrayId);
        hasArray = true;
        break;
    }
  }

  if (hasArray) {
    o.u8(kArraySinglePrimitive);
    o.i32(kArrayId);
    o.i32(static_cast<std::int32_t>(values.flags.size()));
    o.u8(kBoolean);
    for (bool f : values.flags) o.u8(f ? 1 : 0);
  }

  o.u8(kMessageEnd);
}

}  // namespace nrbf
