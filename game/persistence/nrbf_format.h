// The numbers of the MS-NRBF binary format that the save files use, and the description of a save
// record (class name, members and their kinds) that the reader and the writer share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nrbf {

enum RecordType : std::uint8_t {
  kSerializedStreamHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kBinaryObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
  kObjectNullMultiple256 = 13,
  kObjectNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleObject = 16,
  kArraySingleString = 17,
  kMethodCall = 21,
  kMethodReturn = 22,
};

enum BinaryType : std::uint8_t {
  kPrimitive = 0,
  kString = 1,
  kObject = 2,
  kSystemClass = 3,
  kClass = 4,
  kObjectArray = 5,
  kStringArray = 6,
  kPrimitiveArray = 7,
};

enum PrimitiveType : std::uint8_t {
  kBoolean = 1,
  kByte = 2,
  kChar = 3,
  kDecimal = 5,
  kDouble = 6,
  kInt16 = 7,
  kInt32 = 8,
  kInt64 = 9,
  kSByte = 10,
  kSingle = 11,
  kTimeSpan = 12,
  kDateTime = 13,
  kUInt16 = 14,
  kUInt32 = 15,
  kUInt64 = 16,
  kNull = 17,
  kPrimitiveString = 18,
};

/// Names for error messages; "unknown" for numbers the format does not define.
std::string_view recordTypeName(std::uint8_t type);
std::string_view primitiveTypeName(std::uint8_t type);
std::string_view binaryTypeName(std::uint8_t type);

/// Kinds of member a save record can have.
enum class MemberKind : std::uint8_t { kInt32, kSingle, kBoolean, kBooleanArray };

struct MemberLayout {
  std::string_view name;
  MemberKind kind;
};

/// A save record as the stream shows it: class name (no namespace) and members in declaration order.
/// At most one member is a Boolean array, of any length.
struct RecordLayout {
  std::string_view className;
  std::span<const MemberLayout> members;
};

inline constexpr std::size_t kMaxMembers = 16;

/// The member values of one record, by member index of its layout: an Int32 as its two's-complement
/// bits, a Single as its IEEE 754 bits, a Boolean as 0 or 1. `flags` holds the Boolean array with the
/// length it had in the stream (none for a null array).
struct RecordValues {
  const RecordLayout* layout = nullptr;
  std::array<std::uint32_t, kMaxMembers> scalars{};
  std::vector<bool> flags;
  bool operator==(const RecordValues&) const = default;
};

/// A refused stream: what was expected, at which byte offset.
class Error : public std::runtime_error {
 public:
  Error(std::size_t offset, const std::string& message);
  std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

}  // namespace nrbf
