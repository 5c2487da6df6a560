// The reader: what it refuses (and where it says the fault is), and the other well-formed layouts of
// the same records that it accepts.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>

#include "fixture_files.h"
#include "game/persistence/nrbf_reader.h"
#include "game/persistence/record_codec.h"
#include "stream_builder.h"

namespace {

using namespace nrbf;
using B = StreamBuilder;

// Each member is given as a name, a binary type and one extra byte of type detail. For an array of
// primitives that byte is the element type, here Boolean.
constexpr B::Member kSelect{"Select", kPrimitiveArray, kBoolean};

// The offset at which the next byte will be appended. The cases call it just before writing the
// bad part, or subtract from it afterwards, to get the offset the error must carry.
std::size_t here(const B& b) {
  return b.bytes.size();
}

// The fixed part of the save files up to the class record.
B start(std::int32_t rootId = 1, std::int32_t libraryId = 2, std::string_view library = "L") {
  // With the default name the header takes 17 bytes and the library record 7 (type, four-byte id,
  // length byte, one letter), so the next record begins at offset 24.
  B b;
  b.header(rootId).library(libraryId, library);
  return b;
}

// Writes the class record alone, with object id 1 and library id 2, matching the defaults of
// start. The values must follow at once, in the member order listed here. The builder is passed by
// value, so the caller's copy is unchanged unless the result is assigned back.
B storeClass(B b, std::string_view name = "StoreManagerData") {
  b.typedClass(
      1, name,
      {int32Member("BubbleUpgradePrice"), int32Member("CursorUpgradePrice"), int32Member("BubbleSliderValue"),
       int32Member("CursorSliderValue"), boolMember("CursorUpdraded"), boolMember("BubbleUpdraded")},
      2);
  return b;
}

// Four Int32 and two Boolean values without any record headers, since the class record has already
// declared their types. They equal what expectedStore returns, so accepted streams can be compared
// with it.
B storeValues(B b) {
  b.i32(1000).i32(800).i32(5).i32(8).u8(0).u8(1);
  return b;
}

// After this the stream needs a bare Int32 for Selected and then a record for Select: a reference,
// an array written in place, or a null.
B playerClass(B b) {
  b.typedClass(1, "PlayerData", {int32Member("Selected"), kSelect}, 2);
  return b;
}

// One malformed stream and the complaint it must cause. The stream is built only when its case
// runs, and the offset is worked out from the builder rather than written as a bare number where
// the layout is long.
struct Refusal {
  const char* name;
  std::function<std::pair<std::vector<std::byte>, std::size_t>()> build;  // stream, offset of the fault
  const char* message;                                                    // part of the error
};

// Passes only if the reader throws its own Error with this exact offset and with the message as a
// part of its text. The text must also stay on one line, even when the stream puts a line break
// into a name. A stream that is accepted fails the test and reports the class it was taken for.
void expectRefused(const std::vector<std::byte>& bytes, std::size_t offset, const std::string& message) {
  try {
    RecordValues v = read(bytes, allRecordLayouts());
    ADD_FAILURE() << "accepted as " << (v.layout ? v.layout->className : "?");
  } catch (const Error& e) {
    EXPECT_EQ(e.offset(), offset) << e.what();
    EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
  }
}

TEST(NrbfReader, RefusesEveryTruncationOfEveryReferenceFile) {
  const nlohmann::json files = manifest()["files"];
  for (const auto& entry : files) {
    const std::vector<std::byte> full = fixture(entry["file"]);
    // Runs from the empty stream to one byte short of the whole. The full length is left out
    // because that stream is valid.
    for (std::size_t n = 0; n < full.size(); ++n) {
      std::vector<std::byte> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
      try {
        read(cut, allRecordLayouts());
        ADD_FAILURE() << entry["file"] << " cut to " << n << " bytes was accepted";
      } catch (const Error& e) {
        // The exact offset depends on which field was cut, but a fault can lie no further than the
        // end of what was given.
        EXPECT_LE(e.offset(), n) << e.what();
      }
    }
  }
}

TEST(NrbfReader, RefusesMalformedStreamsSayingWhatAndWhere) {
  const std::vector<Refusal> cases = {
      {"not a stream",
       [] {
         B b;
         // A string starts with its length, so the first byte is 5 and gets read as a record type.
         b.str("hello");
         return std::pair{b.bytes, std::size_t{0}};
       },
       "expected the stream header (record type 0), found record type 5"},
      {"format version 2.0",
       [] {
         B b;
         // The header is a type byte and four Int32 values: root id, header id, major and minor
         // version. The major version therefore sits at 1 + 4 + 4 = 9.
         b.u8(0).i32(1).i32(-1).i32(2).i32(0);
         return std::pair{b.bytes, std::size_t{9}};
       },
       "expected format version 1.0, found 2.0"},
      {"wrong class name",
       [] {
         B b = start();
         // Skips the record type byte and the four-byte object id. The offset expected is that of
         // the name's length prefix, not of its first letter.
         std::size_t at = here(b) + 5;
         b = storeValues(storeClass(b, "StoreManagerDatb"));
         return std::pair{b.end().bytes, at};
       },
       "found class \"StoreManagerDatb\""},
      {"class name with a namespace",
       [] {
         B b = start();
         std::size_t at = here(b) + 5;
         b = storeValues(storeClass(b, "Game.StoreManagerData"));
         return std::pair{b.end().bytes, at};
       },
       "expected the root object to be of class CarIndexData, StoreManagerData, PlayerData or "
       "PlayerCanvasData"},
      {"unprintable class name",
       [] {
         B b = start();
         std::size_t at = here(b) + 5;
         // The line break and the quote must come back as \x0a and \x22. Printed raw, the first
         // would split the error over two lines and the second would seem to end the quoted name.
         b = storeValues(storeClass(b, "Bad\nName\""));
         return std::pair{b.end().bytes, at};
       },
       "found class \"Bad\\x0aName\\x22\""},
      {"wrong member type",
       [] {
         B b = start();
         b.typedClass(1, "PlayerData", {{"Selected", kPrimitive, kSingle}, kSelect}, 2);
         // The record ends with one detail byte for each of the two members and then the four-byte
         // library id, so stepping back 4 and 2 lands on the first detail byte.
         std::size_t at = here(b) - 4 - 2;  // the primitive type byte of Selected
         return std::pair{b.f32(1).reference(3).boolArray(3, {0, 0, 0, 0, 0, 0, 0, 0}).end().bytes, at};
       },
       "expected member \"Selected\" of PlayerData to be Int32, found Single"},
      {"array member declared as a string",
       [] {
         B b = start();
         b.typedClass(1, "PlayerData", {int32Member("Selected"), {"Select", kString, 0}}, 2);
         // String carries no detail byte, so only the one of Selected stands between the binary
         // types and the library id. One step further back is the last binary type.
         std::size_t at = here(b) - 4 - 1 - 1;  // binary type of Select
         return std::pair{b.i32(0).reference(3).string(3, "x").end().bytes, at};
       },
       "expected member \"Select\" of PlayerData to be an array of Boolean, found String"},
      {"too few members",
       [] {
         B b = start();
         // Type byte, object id, then the name as a length byte and ten letters: 1 + 4 + 11
         // reaches the member count.
         std::size_t at = here(b) + 1 + 4 + 11;
         b.typedClass(1, "PlayerData", {int32Member("Selected")}, 2);
         return std::pair{b.i32(0).end().bytes, at};
       },
       "expected 2 members in class PlayerData, found 1"},
      {"unknown member",
       [] {
         B b = start();
         // Four more bytes skip the member count and reach the first member name. Names are
         // compared with case, so "selected" is not "Selected".
         std::size_t at = here(b) + 1 + 4 + 11 + 4;
         b.typedClass(1, "PlayerData", {int32Member("selected"), kSelect}, 2);
         return std::pair{b.i32(0).reference(3).boolArray(3, {0, 0, 0, 0, 0, 0, 0, 0}).end().bytes, at};
       },
       "expected a member of class PlayerData, found \"selected\""},
      {"member twice",
       [] {
         B b = start();
         // A further 9 bytes skip the first "Selected" with its length byte, so the fault is
         // placed at the second occurrence.
         std::size_t at = here(b) + 1 + 4 + 11 + 4 + 9;
         b.typedClass(1, "PlayerData", {int32Member("Selected"), int32Member("Selected")}, 2);
         return std::pair{b.i32(0).i32(0).end().bytes, at};
       },
       "member \"Selected\" appears twice"},
      {"string length past the end",
       [] {
         B b = start();
         std::size_t at = here(b);
         // Lengths are stored seven bits to a byte, low part first, with the top bit meaning that
         // more follow: 0xc8 0x01 is 72 + 1 * 128 = 200. The string written after it takes only 11
         // bytes.
         b.u8(kClassWithMembersAndTypes).i32(1).u8(0xc8).u8(0x01).str("PlayerData");
         return std::pair{b.bytes, at + 5};
       },
       "a class name claims 200 bytes, but only 11 are left"},
      {"string length of more than 31 bits",
       [] {
         B b = start();
         // Four bytes of seven bits leave room for three more bits in a 31-bit length, but the
         // fifth byte here sets seven.
         b.u8(kClassWithMembersAndTypes).i32(1).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0x7f);
         return std::pair{b.bytes, here(start()) + 5};
       },
       "does not fit in 31 bits"},
      {"huge member count",
       [] {
         B b = start();
         b.u8(kClassWithMembersAndTypes).i32(1).str("PlayerData");
         std::size_t at = here(b);
         // The count is weighed against the bytes that remain: each member needs at least a byte
         // for its name, and only the 9 bytes of "Selected" are there.
         return std::pair{b.i32(INT32_MAX).str("Selected").bytes, at};
       },
       "a member count 2147483647 is more than the 9 bytes left can hold"},
      {"huge array length",
       [] {
         B b = playerClass(start());
         b.i32(0).reference(3);
         // Type byte, id, length and element type make 10 bytes, so the fault is at the first
         // value. The two bytes left are the single value and the message end.
         std::size_t at = here(b) + 10;
         b.u8(kArraySinglePrimitive).i32(3).i32(INT32_MAX).u8(kBoolean).u8(0).end();
         return std::pair{b.bytes, at};
       },
       "expected 2147483647 Boolean values (2147483647 bytes), but only 2 are left"},
      {"negative array length",
       [] {
         B b = playerClass(start());
         b.i32(0).reference(3);
         std::size_t at = here(b) + 5;
         b.u8(kArraySinglePrimitive).i32(3).i32(-1).u8(kBoolean).end();
         return std::pair{b.bytes, at};
       },
       "expected an array length of 0 or more, found -1"},
      {"array of another type",
       [] {
         B b = playerClass(start());
         b.i32(0);
         // The fault is placed at the reference, although the array with the wrong element type
         // comes after it. Eight Byte values take as much room as eight Booleans, so only the
         // declared type tells them apart.
         std::size_t at = here(b);
         b.reference(3).u8(kArraySinglePrimitive).i32(3).i32(8).u8(kByte);
         for (int i = 0; i < 8; ++i) b.u8(0);
         return std::pair{b.end().bytes, at};
       },
       "expected member \"Select\" of PlayerData to be an array of Boolean, found object 3"},
      {"reference to nothing",
       [] {
         B b = playerClass(start());
         b.i32(0);
         // That object 4 is missing can be known only once the whole stream has been read, yet the
         // error must still point back to the reference.
         std::size_t at = here(b);
         b.reference(4).boolArray(3, {0, 0, 0, 0, 0, 0, 0, 0}).end();
         return std::pair{b.bytes, at};
       },
       "a reference to object 4, which the stream never defines"},
      {"Boolean member of 2",
       [] {
         B b = storeClass(start());
         b.i32(1000).i32(800).i32(5).i32(8);
         std::size_t at = here(b);
         return std::pair{b.u8(2).u8(0).end().bytes, at};
       },
       "expected a Boolean of 0 or 1 in member \"CursorUpdraded\" of object 1, found 2"},
      {"Boolean array entry of 2",
       [] {
         B b = playerClass(start());
         b.i32(0).reference(3);
         b.u8(kArraySinglePrimitive).i32(3).i32(8).u8(kBoolean).u8(0).u8(1);
         // Taken after two valid entries, so the offset must name the third entry and not the
         // start of the array.
         std::size_t at = here(b);
         b.u8(2).u8(0).u8(0).u8(0).u8(0).u8(0);
         return std::pair{b.end().bytes, at};
       },
       "expected a Boolean of 0 or 1, found 2"},
      {"bytes after the message end",
       [] {
         B b = storeValues(storeClass(start())).end();
         std::size_t at = here(b);
         return std::pair{b.u8(0).bytes, at};
       },
       "expected the end of the file after the message end, found 1 more bytes"},
      {"no message end",
       [] {
         B b = storeValues(storeClass(start()));
         return std::pair{b.bytes, here(b)};
       },
       "expected a record, but the stream ends"},
      {"root object missing",
       [] {
         // The header names object 9 while the class record has id 1. The stream is otherwise
         // whole, and the fault is found at the message end, the last place where the root could
         // still have come.
         B b = start(9);
         b = storeValues(storeClass(b));
         std::size_t at = here(b);
         return std::pair{b.end().bytes, at};
       },
       "expected the root object 9 (named by the header) before the message end"},
      {"root object is a string",
       [] {
         B b = start();
         std::size_t at = here(b);
         return std::pair{b.string(1, "StoreManagerData").end().bytes, at};
       },
       "expected the root object 1 to be a class record, found record type 6"},
      {"undeclared library",
       [] {
         B b;
         b.header(1);
         b = storeClass(b);
         // storeValues works on a copy, so b still ends with the class record and its last four
         // bytes are the library id.
         return std::pair{storeValues(b).end().bytes, here(b) - 4};
       },
       "expected the id of a library declared before, found library id 2"},
      {"library declared twice",
       [] {
         B b = start();
         std::size_t at = here(b) + 1;
         return std::pair{b.library(2, "again").bytes, at};
       },
       "library id 2 is declared twice"},
      {"object id used twice",
       [] {
         B b = storeValues(storeClass(start()));
         b.string(5, "a");
         // The offset is that of the second record itself, not of the id one byte further on.
         std::size_t at = here(b);
         return std::pair{b.string(5, "b").end().bytes, at};
       },
       "object id 5 is used twice"},
      {"unknown record type",
       [] {
         B b = start();
         std::size_t at = here(b);
         return std::pair{b.u8(0x20).bytes, at};
       },
       "expected an object record, a library or the message end, found record type 32 (unknown)"},
      {"a remoting call",
       [] {
         B b = start();
         std::size_t at = here(b);
         return std::pair{b.u8(kMethodCall).bytes, at};
       },
       "found record type 21 (MethodCall)"},
      {"a member value at the top level",
       [] {
         B b = start();
         std::size_t at = here(b);
         return std::pair{b.primitiveTyped(kInt32).i32(0).bytes, at};
       },
       "found record type 8 (MemberPrimitiveTyped)"},
      {"class reuse of an unknown class",
       [] {
         B b = start();
         // A class record by id holds its own object id first and then the id of the record whose
         // description it reuses. The second one is at fault, 1 + 4 bytes in.
         std::size_t at = here(b) + 5;
         return std::pair{b.classWithId(1, 77).bytes, at};
       },
       "expected the id of a class record earlier in the stream, found metadata id 77"},
      {"null run in a class member",
       [] {
         B b = start(1);
         b.untypedClass(1, "PlayerData", {"Selected", "Select"}, 2).primitiveTyped(kInt32).i32(0);
         std::size_t at = here(b);
         // A run of nulls stands for several array elements. A class member takes one value, so
         // even a run of length 1 is refused here.
         return std::pair{b.u8(kObjectNullMultiple256).u8(1).end().bytes, at};
       },
       "found record type 13"},
      {"untyped member of the wrong primitive type",
       [] {
         B b = start(1);
         b.untypedClass(1, "PlayerData", {"Selected", "Select"}, 2);
         // Without declared types each value brings its own: a record type byte, then the
         // primitive type. The fault is in that second byte.
         std::size_t at = here(b) + 1;
         return std::pair{b.primitiveTyped(kInt64).i32(0).i32(0).bytes, at};
       },
       "expected member \"Selected\" of PlayerData to be Int32, found Int64"},
      {"untyped member given as a string",
       [] {
         B b = start(1);
         b.untypedClass(1, "PlayerData", {"Selected", "Select"}, 2);
         std::size_t at = here(b);
         return std::pair{b.string(4, "0").bytes, at};
       },
       "expected a MemberPrimitiveTyped Int32 for member \"Selected\" of PlayerData, found record type 6"},
      {"null run longer than the array",
       [] {
         B b = start();
         b.u8(kArraySingleObject).i32(5).i32(3);
         // The run claims four nulls where the array has three elements, which would spill into
         // whatever follows the array.
         std::size_t at = here(b);
         return std::pair{b.u8(kObjectNullMultiple256).u8(4).bytes, at};
       },
       "expected a null count from 1 to the 3 elements left in an element of array 5, found 4"},
      {"string array holding a number",
       [] {
         B b = start();
         b.u8(kArraySingleString).i32(5).i32(1);
         std::size_t at = here(b);
         return std::pair{b.primitiveTyped(kInt32).i32(0).bytes, at};
       },
       "expected a value of type String for an element of array 5, found record type 8"},
      {"primitive type Null",
       [] {
         B b = start();
         b.u8(kArraySinglePrimitive).i32(5).i32(1);
         std::size_t at = here(b);
         return std::pair{b.u8(kNull).bytes, at};
       },
       "expected a primitive type (1-3, 5-16), found 17 (Null)"},
      {"bad Decimal",
       [] {
         B b = start();
         b.u8(kArraySinglePrimitive).i32(5).i32(1).u8(kDecimal);
         std::size_t at = here(b);
         // A Decimal is stored as text. The exponent form is refused although it would be a number
         // elsewhere.
         return std::pair{b.str("1e5").bytes, at};
       },
       "expected a Decimal number, found \"1e5\""},
      {"broken Char",
       [] {
         B b = start();
         b.u8(kArraySinglePrimitive).i32(5).i32(1).u8(kChar);
         std::size_t at = here(b);
         // These two bytes spell the character zero in a longer form than UTF-8 allows.
         return std::pair{b.u8(0xc0).u8(0x80).bytes, at};
       },
       "overlong form"},
      {"multi-dimensional array too large",
       [] {
         B b = start();
         b.u8(kBinaryArray).i32(5).u8(2).i32(2).i32(65536);
         std::size_t at = here(b);
         // 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits. The first length alone is
         // fine, so the fault is placed at the second, where the product passes the limit.
         return std::pair{b.i32(65536).u8(kObject).bytes, at};
       },
       "expected an array of at most 2^31-1 elements"},
  };
  for (const Refusal& c : cases) {
    // Names the case in each failure, since they all fail from the same lines in expectRefused.
    SCOPED_TRACE(c.name);
    auto [bytes, offset] = c.build();
    expectRefused(bytes, offset, c.message);
  }
}

TEST(NrbfReader, DeepNestingAndLongNullRunsCostNoRecursionAndNoTime) {
  // 200000 arrays, each the only element of the one before: a recursive reader would run out of stack.
  B b = start();
  constexpr int kDepth = 200000;
  // The ids run from 100 to 200099, clear of the ids 50, 1 and 2 used below. No array is complete
  // until the innermost one has its element.
  for (int i = 0; i < kDepth; ++i) b.u8(kArraySingleObject).i32(100 + i).i32(1);
  // This one null fills the innermost array and thereby completes all 200000 at once, so the
  // unwinding has to manage without recursion too.
  b.u8(kObjectNull);
  // An array of 2^31-1 elements written as one run of nulls.
  b.u8(kArraySingleObject).i32(50).i32(INT32_MAX).u8(kObjectNullMultiple).i32(INT32_MAX);
  b = storeValues(storeClass(b)).end();
  // The root comes last, so reaching it shows that both the nesting and the run were consumed to
  // the exact byte.
  RecordValues v = read(b.bytes, allRecordLayouts());
  EXPECT_EQ(v.layout->className, "StoreManagerData");
}

// What each accepted stream must decode to.
StoreManagerData expectedStore() {
  StoreManagerData s;
  s.BubbleUpdraded = true;
  return s;
}

TEST(NrbfReader, AcceptsOtherIdsLibraryNamesAndMemberOrders) {
  B b;
  b.header(77, 0).library(-5, "Any Library, Version=9.9.9.9").library(1234, "");
  // The members are declared in the opposite order to the other tests, so the values below are the
  // array reference first and then the number. Values must be matched to fields by name.
  b.typedClass(77, "PlayerData", {kSelect, int32Member("Selected")}, 1234);
  b.reference(-40).i32(6).boolArray(-40, {0, 1, 0, 0, 0, 0, 0, 1}).end();
  PlayerData p = fromValues<PlayerData>(read(b.bytes, allRecordLayouts()));
  EXPECT_EQ(p.Selected, 6);
  EXPECT_EQ(p.Select, (std::vector<bool>{false, true, false, false, false, false, false, true}));
}

TEST(NrbfReader, AcceptsTheArrayBeforeTheRootInlineOrAsABinaryArray) {
  const std::vector<bool> want{true, false, false, false, false, false, false, true};
  {
    SCOPED_TRACE("array first");
    B b = start();
    // Object 3 is already known when the reference to it is read, the reverse of the usual order.
    b.boolArray(3, {1, 0, 0, 0, 0, 0, 0, 1});
    b = playerClass(b);
    b.i32(2).reference(3).end();
    EXPECT_EQ(fromValues<PlayerData>(read(b.bytes, allRecordLayouts())).Select, want);
  }
  {
    SCOPED_TRACE("inline");
    B b = playerClass(start());
    // The array record stands where the reference would be and still carries its own id.
    b.i32(2).boolArray(3, {1, 0, 0, 0, 0, 0, 0, 1}).end();
    EXPECT_EQ(fromValues<PlayerData>(read(b.bytes, allRecordLayouts())).Select, want);
  }
  {
    SCOPED_TRACE("BinaryArray");
    B b = playerClass(start());
    b.i32(2).reference(3);
    // The general array record spells out what the short one implies: id, array kind 0 for a plain
    // array, one dimension, length 8, then the element type in two bytes.
    b.u8(kBinaryArray).i32(3).u8(0).i32(1).i32(8).u8(kPrimitive).u8(kBoolean);
    for (bool x : want) b.u8(x ? 1 : 0);
    EXPECT_EQ(fromValues<PlayerData>(read(b.end().bytes, allRecordLayouts())).Select, want);
  }
}

TEST(NrbfReader, ReadsArraysOfAnyLengthAndANullArrayAsEmptyAndWritesTheLengthBack) {
  for (std::size_t n : {0u, 3u, 20u, 1000u}) {
    SCOPED_TRACE(n);
    std::vector<bool> flags(n, false);
    // Sets each third flag, so a length of 3 gives true, false, false. The length 0 skips the loop
    // and tests the empty array.
    for (std::size_t i = 0; i < n; i += 3) flags[i] = true;
    B b = playerClass(start());
    b.i32(1).reference(3).boolArray(3, flags).end();
    const RecordValues v = read(b.bytes, allRecordLayouts());
    ASSERT_EQ(v.flags.size(), n);
    EXPECT_EQ(v.flags, flags);
    std::vector<std::byte> written;
    write(v, written, kLibraryName);
    // The written stream has another library name than the one read, so the decoded values are
    // compared and not the bytes.
    EXPECT_EQ(read(written, allRecordLayouts()), v);
  }
  B b = playerClass(start());
  b.i32(4).u8(kObjectNull).end();
  const PlayerData p = fromValues<PlayerData>(read(b.bytes, allRecordLayouts()));
  EXPECT_EQ(p.Selected, 4);
  EXPECT_TRUE(p.Select.empty());
}

TEST(NrbfReader, AcceptsARootWithoutMemberTypes) {
  B b = start();
  b.untypedClass(1, "StoreManagerData",
                 {"BubbleUpgradePrice", "CursorUpgradePrice", "BubbleSliderValue", "CursorSliderValue",
                  "CursorUpdraded", "BubbleUpdraded"},
                 2);
  b.primitiveTyped(kInt32).i32(1000).primitiveTyped(kInt32).i32(800);
  // A library record may stand between two member values without being taken for one of them.
  b.library(9, "between values").primitiveTyped(kInt32).i32(5).primitiveTyped(kInt32).i32(8);
  b.primitiveTyped(kBoolean).u8(0).primitiveTyped(kBoolean).u8(1).end();
  EXPECT_EQ(fromValues<StoreManagerData>(read(b.bytes, allRecordLayouts())).BubbleUpdraded, true);
  EXPECT_EQ(toValues(expectedStore()), read(b.bytes, allRecordLayouts()));
}

TEST(NrbfReader, AcceptsOtherObjectsAroundTheRoot) {
  B b = start(1, 2, "Game");
  // An object before the root, of a class with every kind of member a .NET writer uses.
  b.library(3, "Other");
  b.u8(kClassWithMembersAndTypes).i32(10).str("Other.Thing").i32(7);
  for (auto n : {"s", "o", "n", "c", "arr", "strs", "f"}) b.str(n);
  b.u8(kString).u8(kObject).u8(kObject).u8(kClass).u8(kObjectArray).u8(kStringArray).u8(kPrimitive);
  // Only two of the seven types need detail: the class member c gives a class name and library id,
  // and f gives Double. The last number is the library id of Other.Thing itself.
  b.str("Other.Part").i32(3).u8(kDouble).i32(3);
  b.string(11, "text");                    // s: a string inline
  // The 64-bit value is written as two halves, the low one first, so this is the number 1.
  b.primitiveTyped(kInt64).i32(1).i32(0);  // o: a boxed number
  b.u8(kObjectNull);                       // n: null
  b.u8(kClassWithMembers)
      .i32(12)
      .str("Other.Part")
      .i32(1)
      .str("v")
      .i32(3)
      .primitiveTyped(kChar)
      .u8('x');              // c
  b.reference(13);           // arr: defined later
  b.u8(kObjectNull);         // strs
  // The low half is zero and the high half 0x40000000, which is the Double 2.0.
  b.i32(0).i32(0x40000000);  // f: a Double
  // The same class again, by reference to its description.
  b.classWithId(14, 10)
      .reference(11)
      .u8(kObjectNull)
      .u8(kObjectNull)
      .reference(12)
      .u8(kObjectNull)
      .u8(kObjectNull)
      .i32(0)
      .i32(0);
  // An object array with nulls, a string, a nested array and a reference.
  b.u8(kArraySingleObject).i32(13).i32(6);
  // The six elements are two nulls from this run, the string, the nested array, the reference and
  // a final null. The nested array holds two Int16 values, written as one four-byte zero.
  b.u8(kObjectNullMultiple256)
      .u8(2)
      .string(15, "x")
      .u8(kArraySinglePrimitive)
      .i32(16)
      .i32(2)
      .u8(kInt16)
      .i32(0);
  b.reference(14).u8(kObjectNull);
  b = storeValues(storeClass(b));
  b.string(17, "after the root").end();
  EXPECT_EQ(read(b.bytes, allRecordLayouts()), toValues(expectedStore()));
}

TEST(NrbfReader, AcceptsARootThatReusesAnEarlierClassDescription) {
  // A first StoreManagerData (not the root), then the root as ClassWithId with its own values.
  B b = start(8);
  b.u8(kClassWithMembersAndTypes).i32(4).str("StoreManagerData").i32(6);
  for (auto n : {"BubbleUpgradePrice", "CursorUpgradePrice", "BubbleSliderValue", "CursorSliderValue",
                 "CursorUpdraded", "BubbleUpdraded"}) {
    b.str(n);
  }
  for (int i = 0; i < 6; ++i) b.u8(kPrimitive);
  for (int i = 0; i < 4; ++i) b.u8(kInt32);
  b.u8(kBoolean).u8(kBoolean).i32(2);
  // These values differ from the root's, so a reader that returned the first object of the right
  // class would fail the comparison.
  b.i32(1).i32(2).i32(3).i32(4).u8(1).u8(1);
  // The root has id 8 and borrows the description of object 4. Its own values follow directly.
  b.classWithId(8, 4);
  b = storeValues(b).end();
  EXPECT_EQ(read(b.bytes, allRecordLayouts()), toValues(expectedStore()));
}

}  // namespace
