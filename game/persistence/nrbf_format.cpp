/*
 * Turns the raw type numbers of the format into the names that error messages show, and composes
 * the text of an Error. The three lookups are plain switches without state. They take the bare
 * byte rather than the enum, so a byte just read from a stream can be passed before it has been
 * checked. The views they return point at string literals and stay valid for the whole program.
 */
#include "game/persistence/nrbf_format.h"

namespace nrbf {

std::string_view recordTypeName(std::uint8_t type) {
  switch (type) {
    case kSerializedStreamHeader:
      return "SerializedStreamHeader";
    case kClassWithId:
      return "ClassWithId";
    case kSystemClassWithMembers:
      return "SystemClassWithMembers";
    case kClassWithMembers:
      return "ClassWithMembers";
    case kSystemClassWithMembersAndTypes:
      return "SystemClassWithMembersAndTypes";
    case kClassWithMembersAndTypes:
      return "ClassWithMembersAndTypes";
    case kBinaryObjectString:
      return "BinaryObjectString";
    case kBinaryArray:
      return "BinaryArray";
    case kMemberPrimitiveTyped:
      return "MemberPrimitiveTyped";
    case kMemberReference:
      return "MemberReference";
    case kObjectNull:
      return "ObjectNull";
    case kMessageEnd:
      return "MessageEnd";
    case kBinaryLibrary:
      return "BinaryLibrary";
    case kObjectNullMultiple256:
      return "ObjectNullMultiple256";
    case kObjectNullMultiple:
      return "ObjectNullMultiple";
    case kArraySinglePrimitive:
      return "ArraySinglePrimitive";
    case kArraySingleObject:
      return "ArraySingleObject";
    case kArraySingleString:
      return "ArraySingleString";
    case kMethodCall:
      return "MethodCall";
    case kMethodReturn:
      return "MethodReturn";
    default:
      return "unknown";
  }
}

// The primitive numbers have a gap: 4 has no case here and falls to "unknown", just like 0 or 19.
std::string_view primitiveTypeName(std::uint8_t type) {
  switch (type) {
    case kBoolean:
      return "Boolean";
    case kByte:
      return "Byte";
    case kChar:
      return "Char";
    case kDecimal:
      return "Decimal";
    case kDouble:
      return "Double";
    case kInt16:
      return "Int16";
    case kInt32:
      return "Int32";
    case kInt64:
      return "Int64";
    case kSByte:
      return "SByte";
    case kSingle:
      return "Single";
    case kTimeSpan:
      return "TimeSpan";
    case kDateTime:
      return "DateTime";
    case kUInt16:
      return "UInt16";
    case kUInt32:
      return "UInt32";
    case kUInt64:
      return "UInt64";
    case kNull:
      return "Null";
    // The same text as binaryTypeName gives for kString, so a message with only this name does not
    // tell the two apart.
    case kPrimitiveString:
      return "String";
    default:
      return "unknown";
  }
}

std::string_view binaryTypeName(std::uint8_t type) {
  switch (type) {
    case kPrimitive:
      return "Primitive";
    case kString:
      return "String";
    case kObject:
      return "Object";
    case kSystemClass:
      return "SystemClass";
    case kClass:
      return "Class";
    case kObjectArray:
      return "ObjectArray";
    case kStringArray:
      return "StringArray";
    case kPrimitiveArray:
      return "PrimitiveArray";
    default:
      return "unknown";
  }
}

// The offset goes into the text and is also kept as a number: Error(17, "x") reads "at byte 17: x"
// while offset() returns 17, so a caller need not parse the message.
Error::Error(std::size_t offset, const std::string& message)
    : std::runtime_error("at byte " + std::to_string(offset) + ": " + message), offset_(offset) {}

}  // namespace nrbf
