// Builds MS-NRBF streams byte by byte for tests: the layouts a .NET writer may produce besides ours.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "game/persistence/nrbf_format.h"

// Appends the records of an NRBF stream to one byte vector, each call returning the builder so
// that a stream reads as a chain. Every write ends in u8, directly or through i32 and str, so
// integers come out low byte first and strings carry their length in front. Nothing is checked:
// the caller chooses the order of records, keeps the ids consistent and adds the values that
// follow a class record.
class StreamBuilder {
 public:
  struct Member {
    std::string_view name;
    std::uint8_t binaryType;
    std::uint8_t primitive;  // for Primitive and PrimitiveArray
  };

  StreamBuilder& u8(std::uint8_t v) {
    bytes.push_back(static_cast<std::byte>(v));
    return *this;
  }
  StreamBuilder& i32(std::int32_t v) {
    // Shifts the unsigned form, low byte first: 1000 (0x3E8) becomes E8 03 00 00, and -1 four FF
    // bytes.
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return *this;
  }
  StreamBuilder& f32(float v) { return i32(std::bit_cast<std::int32_t>(v)); }
  StreamBuilder& str(std::string_view s) {
    std::uint32_t n = static_cast<std::uint32_t>(s.size());
    // Seven bits a byte, lowest first, the top bit telling that more follow. A length of 300 gives
    // AC, then 300 >> 7 = 2 as the last byte; one below 128 skips the loop.
    while (n >= 0x80) {
      u8(static_cast<std::uint8_t>(n | 0x80));
      n >>= 7;
    }
    u8(static_cast<std::uint8_t>(n));
    for (char c : s) u8(static_cast<std::uint8_t>(c));
    return *this;
  }

  StreamBuilder& header(std::int32_t rootId, std::int32_t headerId = -1) {
    return u8(nrbf::kSerializedStreamHeader).i32(rootId).i32(headerId).i32(1).i32(0);
  }
  StreamBuilder& library(std::int32_t id, std::string_view name) {
    return u8(nrbf::kBinaryLibrary).i32(id).str(name);
  }
  /// ClassWithMembersAndTypes up to its library id; the values follow.
  StreamBuilder& typedClass(std::int32_t id, std::string_view name, std::initializer_list<Member> members,
                            std::int32_t libraryId) {
    u8(nrbf::kClassWithMembersAndTypes).i32(id).str(name).i32(static_cast<std::int32_t>(members.size()));
    // Names, type bytes and primitive codes form three separate groups, hence three passes. A
    // member of another type adds nothing to the third, and its primitive field is ignored.
    for (const Member& m : members) str(m.name);
    for (const Member& m : members) u8(m.binaryType);
    for (const Member& m : members) {
      if (m.binaryType == nrbf::kPrimitive || m.binaryType == nrbf::kPrimitiveArray) u8(m.primitive);
    }
    return i32(libraryId);
  }
  /// ClassWithMembers (no member types); each value then is a record.
  StreamBuilder& untypedClass(std::int32_t id, std::string_view name,
                              std::initializer_list<std::string_view> members, std::int32_t libraryId) {
    u8(nrbf::kClassWithMembers).i32(id).str(name).i32(static_cast<std::int32_t>(members.size()));
    for (std::string_view m : members) str(m);
    return i32(libraryId);
  }
  StreamBuilder& classWithId(std::int32_t id, std::int32_t metadataId) {
    return u8(nrbf::kClassWithId).i32(id).i32(metadataId);
  }
  StreamBuilder& primitiveTyped(std::uint8_t type) { return u8(nrbf::kMemberPrimitiveTyped).u8(type); }
  StreamBuilder& reference(std::int32_t id) { return u8(nrbf::kMemberReference).i32(id); }
  StreamBuilder& string(std::int32_t id, std::string_view value) {
    return u8(nrbf::kBinaryObjectString).i32(id).str(value);
  }
  StreamBuilder& boolArray(std::int32_t id, std::initializer_list<bool> entries) {
    return boolArray(id, std::vector<bool>(entries));
  }
  StreamBuilder& boolArray(std::int32_t id, const std::vector<bool>& entries) {
    u8(nrbf::kArraySinglePrimitive).i32(id).i32(static_cast<std::int32_t>(entries.size())).u8(nrbf::kBoolean);
    // One whole byte an entry, unlike the packed bits of the vector.
    for (bool b : entries) u8(b ? 1 : 0);
    return *this;
  }
  StreamBuilder& end() { return u8(nrbf::kMessageEnd); }

  std::vector<std::byte> bytes;
};

inline constexpr StreamBuilder::Member int32Member(std::string_view name) {
  return {name, nrbf::kPrimitive, nrbf::kInt32};
}
inline constexpr StreamBuilder::Member boolMember(std::string_view name) {
  return {name, nrbf::kPrimitive, nrbf::kBoolean};
}
