/*
 * Decodes one serialized stream into the values of a single save record, and throws Error at the
 * first byte that does not fit. read() makes a fresh Decoder, whose run() takes the header first,
 * because the root id found there decides which object is the record. It then loops over the
 * records, keeping each class or array whose values are still to come as a Frame on stack_. root()
 * matches the root object's class with one of the given layouts, and value() stores the root's
 * members while other objects are only checked and noted. After the message end, resolve() settles
 * ids and references, which may point forward in the stream.
 */
#include "game/persistence/nrbf_reader.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace nrbf {
namespace {

// The stream is a flat run of records; values that are records themselves (nested objects, array
// elements) are handled with an explicit stack of open objects instead of recursion, so the depth of
// nesting costs memory in proportion to the bytes read and never the call stack.

constexpr std::int32_t kMaxRank = 32;
// Lengths are multiplied in 64 bits and compared with this after each step, so the running product
// stays far below the 64-bit limit.
constexpr std::int64_t kMaxArrayElements = INT32_MAX;

// The declared type of a value: a binary type, and for Primitive and PrimitiveArray the primitive type.
struct Slot {
  std::uint8_t binaryType = kObject;
  std::uint8_t primitive = 0;
};

// One member as its class record describes it. The name is a view into the stream, not a copy. The
// offsets let root() point at the exact byte at fault after the whole description has been read;
// the last two stay 0 when the record gives no types.
struct MemberMeta {
  std::string_view name;
  Slot slot;
  std::size_t nameOffset;
  std::size_t typeOffset;  // binary type byte
  std::size_t infoOffset;  // primitive type byte, when there is one
};

// A class description (class records carry one; ClassWithId reuses an earlier one).
struct ClassMeta {
  std::string_view name;
  std::size_t nameOffset;
  std::size_t countOffset;
  // An index and not a pointer, because members_ grows as further class records arrive. The
  // members of one class lie next to each other from here on.
  std::uint32_t first;  // into members_
  std::uint32_t count;
  // When false, every member has the slot type Object, and the root's members are checked one at a
  // time in rootValue() instead.
  bool typed;
};

// Only the distinctions that later checks need: the root must be a class, and the array member
// must end in a Boolean array. Arrays of any other sort share kOtherArray.
enum class ObjectKind : std::uint8_t { kClass, kString, kBooleanArray, kOtherArray };

// One entry per object record, added in stream order and sorted by id in resolve(). `offset` is
// the record's type byte, which messages read again to name the record. `data` and `length` are
// only used for Boolean arrays, whose entries are copied out at the very end.
struct ObjectEntry {
  std::int32_t id;
  ObjectKind kind;
  std::size_t offset;
  std::size_t data;     // first element byte of a Boolean array
  std::int64_t length;  // entries of an array
};

// An object id together with the byte of the record that named it, so that a reference without a
// target can be reported where it stands.
struct Reference {
  std::int32_t id;
  std::size_t offset;
};

// An object whose values have not all been read. `elements` decides which fields count:
// `remaining` and `slot` for an array, `meta` and `next` for a class.
struct Frame {
  bool elements;  // array elements, else class members
  bool root;      // members of the root object
  std::int32_t objectId;
  std::uint32_t meta;      // class members: the description
  std::uint32_t next;      // class members: the next member
  std::int64_t remaining;  // array elements left
  Slot slot;               // array element type
};

// Relies on the class record numbers 1 to 5 being consecutive; the array records are not, so
// isArrayRecord lists them.
bool isClassRecord(std::uint8_t t) {
  return t >= kClassWithId && t <= kClassWithMembersAndTypes;
}
bool isArrayRecord(std::uint8_t t) {
  return t == kBinaryArray || t == kArraySinglePrimitive || t == kArraySingleObject ||
         t == kArraySingleString;
}
bool isObjectRecord(std::uint8_t t) {
  return isClassRecord(t) || isArrayRecord(t) || t == kBinaryObjectString;
}

// Size in bytes of a fixed-size primitive, 0 for the variable-size ones (Char, Decimal), -1 for numbers
// that are no value type (unknown, Null, String).
int primitiveSize(std::uint8_t p) {
  switch (p) {
    case kBoolean:
    case kByte:
    case kSByte:
      return 1;
    case kInt16:
    case kUInt16:
      return 2;
    case kInt32:
    case kUInt32:
    case kSingle:
      return 4;
    case kInt64:
    case kUInt64:
    case kDouble:
    case kTimeSpan:
    case kDateTime:
      return 8;
    case kChar:
    case kDecimal:
      return 0;
    default:
      return -1;
  }
}

// Names from the stream go into one-line messages: printable ASCII only, and not too long.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  constexpr std::size_t kMaxShown = 64;
  for (std::size_t i = 0; i < s.size() && i < kMaxShown; ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    // Quotes and backslashes are escaped as well, so the end of the name and the escapes
    // themselves cannot be mistaken. A line feed, byte 0x0a, comes out as \x0a.
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  // The limit counts bytes of the name, not characters of the output, so 64 escaped bytes still
  // give 256 characters.
  if (s.size() > kMaxShown) out += "...";
  return out + "\"";
}

std::string recordName(std::uint8_t t) {
  return "record type " + std::to_string(t) + " (" + std::string(recordTypeName(t)) + ")";
}

// A Primitive slot is named by its primitive type alone, as in "Int32", while an array names both
// parts, as in "PrimitiveArray of Boolean".
std::string slotName(Slot s) {
  std::string name(binaryTypeName(s.binaryType));
  if (s.binaryType == kPrimitive) return std::string(primitiveTypeName(s.primitive));
  if (s.binaryType == kPrimitiveArray) name += " of " + std::string(primitiveTypeName(s.primitive));
  return name;
}

std::string kindName(MemberKind k) {
  switch (k) {
    case MemberKind::kInt32:
      return "Int32";
    case MemberKind::kSingle:
      return "Single";
    case MemberKind::kBoolean:
      return "Boolean";
    case MemberKind::kBooleanArray:
      return "an array of Boolean";
  }
  return "?";
}

// The declared type that a typed class record must give for a member of this kind. root() compares
// both fields; rootValue() uses only the primitive type, because an untyped record declares no
// binary type.
Slot slotOf(MemberKind k) {
  switch (k) {
    case MemberKind::kInt32:
      return {kPrimitive, kInt32};
    case MemberKind::kSingle:
      return {kPrimitive, kSingle};
    case MemberKind::kBoolean:
      return {kPrimitive, kBoolean};
    case MemberKind::kBooleanArray:
      return {kPrimitiveArray, kBoolean};
  }
  return {};
}

// Which records may stand for a value of a declared type (besides references and nulls).
bool accepts(Slot slot, std::uint8_t t) {
  switch (slot.binaryType) {
    case kString:
      return t == kBinaryObjectString;
    case kObject:
      return isObjectRecord(t);
    case kSystemClass:
    case kClass:
      return isClassRecord(t);
    case kObjectArray:
      return t == kBinaryArray || t == kArraySingleObject;
    case kStringArray:
      return t == kBinaryArray || t == kArraySingleString;
    case kPrimitiveArray:
      return t == kBinaryArray || t == kArraySinglePrimitive;
    // Only Primitive lands here. Its values have no record byte of their own, and value() reads
    // them before it would ask this function.
    default:
      return false;
  }
}

// Holds the state of one pass over one stream. Nothing is reset, so each instance is good for a
// single run().
class Decoder {
 public:
  Decoder(std::span<const std::byte> in, std::span<const RecordLayout* const> layouts)
      : in_(in), layouts_(layouts) {
    // Room for a save record's own stream, so the usual file costs no further allocation.
    stack_.reserve(4);
    metas_.reserve(2);
    members_.reserve(kMaxMembers);
    objects_.reserve(4);
    references_.reserve(2);
  }

  // Each turn of the loop reads one top-level record, reads one value of the innermost open
  // object, or closes that object. A nested object only pushes a frame, so its values are read on
  // the following turns and the outer object carries on once that frame is popped.
  RecordValues run() {
    header();
    std::size_t endAt = 0;
    for (;;) {
      if (stack_.empty()) {
        where_ = {};
        std::size_t at = pos_;
        std::uint8_t t = u8("a record");
        if (t == kBinaryLibrary) {
          library();
          continue;
        }
        // The message end is recognised only while no object is open. Inside an object the same
        // byte goes to value(), which refuses it, so the root's members are complete once this
        // point is reached.
        if (t == kMessageEnd) {
          endAt = at;
          break;
        }
        if (!isObjectRecord(t)) {
          fail(at, "expected an object record, a library or the message end, found " + recordName(t));
        }
        object(t, at);
        continue;
      }
      const std::size_t top = stack_.size() - 1;
      // A copy, because value() may push a frame and make stack_ move its storage.
      Frame f = stack_[top];
      if (f.elements) {
        if (f.remaining == 0) {
          stack_.pop_back();
          continue;
        }
        where_ = {Where::kElement, 0, f.objectId};
        // The right side of a compound assignment is evaluated first, so stack_[top] is looked up
        // only after value() may have moved the storage. A null run takes several elements at
        // once: with 10 left, a run of 4 leaves 6.
        stack_[top].remaining -= value(f.slot, -1, f.remaining);
      } else {
        const ClassMeta& meta = metas_[f.meta];
        if (f.next == meta.count) {
          stack_.pop_back();
          continue;
        }
        // Advanced before the value is read, since value() may put a nested object on top; f.next
        // still holds the index of the current member.
        ++stack_[top].next;
        const std::uint32_t member = meta.first + f.next;
        where_ = {Where::kMember, member, f.objectId};
        // The slot is passed by value, because a class record nested in this member can make
        // members_ grow. Members of other objects get -1 and are checked but not stored.
        value(members_[member].slot, f.root ? rootMap_[f.next] : -1, 1);
      }
    }
    if (pos_ != in_.size()) {
      fail(pos_, "expected the end of the file after the message end, found " +
                     std::to_string(in_.size() - pos_) + " more bytes");
    }
    // Reached when no class record carried the root id. The message points at the message end, the
    // place where the root was still missing.
    if (rootLayout_ == nullptr) {
      fail(endAt, "expected the root object " + std::to_string(rootId_) +
                      " (named by the header) before the message end");
    }
    resolve();
    return values_;
  }

 private:
  // Where the value being read belongs, kept only for context() in error messages. `member` is an
  // index into members_, and objectId is the object or array around the value.
  struct Where {
    enum Kind { kTop, kMember, kElement } kind = kTop;
    std::uint32_t member = 0;
    std::int32_t objectId = 0;
  };

  // ---- bytes ----

  [[noreturn]] void fail(std::size_t at, const std::string& message) const { throw Error(at, message); }

  // Compares with the bytes left rather than adding to pos_, so a large n cannot overflow. The
  // subtraction cannot wrap, because pos_ never passes the end of the input.
  void need(std::size_t n, std::string_view what) const {
    if (in_.size() - pos_ < n) truncated(what);
  }
  [[noreturn]] void truncated(std::string_view what) const {
    fail(pos_, "expected " + std::string(what) + ", but the stream ends after " + std::to_string(in_.size()) +
                   " bytes");
  }
  std::size_t left() const { return in_.size() - pos_; }

  std::uint8_t u8(const char* what) {
    need(1, what);
    return static_cast<std::uint8_t>(in_[pos_++]);
  }
  // Assembles the number byte by byte, lowest first, whatever the byte order of the machine: e8 03
  // 00 00 gives 1000. Singles come through here too and keep their bit pattern.
  std::uint32_t u32(const char* what) {
    need(4, what);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
  }
  std::int32_t i32(const char* what) { return static_cast<std::int32_t>(u32(what)); }

  // A count or length: not negative, and at most what the bytes left can hold at `minBytes` each.
  std::int32_t count(const char* what, std::int64_t minBytes) {
    std::size_t at = pos_;
    std::int32_t n = i32(what);
    if (n < 0) fail(at, std::string("expected ") + what + " of 0 or more, found " + std::to_string(n));
    // The product is formed in 64 bits, so it cannot overflow. Refusing a count that cannot fit
    // keeps a few bytes from causing a long loop or a large allocation. With `minBytes` 0 only the
    // sign is checked.
    if (static_cast<std::int64_t>(n) * minBytes > static_cast<std::int64_t>(left())) {
      fail(at, std::string(what) + " " + std::to_string(n) + " is more than the " + std::to_string(left()) +
                   " bytes left can hold");
    }
    return n;
  }

  // Length-prefixed string: a byte count in 7-bit groups (1 to 5 bytes, below 2^31), then the bytes.
  std::string_view string(const char* what) {
    std::size_t at = pos_;
    std::uint32_t length = 0;
    for (int i = 0;; ++i) {
      std::uint8_t b = u8(what);
      // The fifth byte adds bits 28 to 30, so it can be 7 at most. The same test refuses a
      // continuation bit there, which ends the loop after five bytes at the latest.
      if (i == 4 && b > 0x07) fail(at, std::string("the length of ") + what + " does not fit in 31 bits");
      // The lowest group comes first: the bytes ac 02 give 0x2c + (2 << 7) = 300.
      length |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
      if ((b & 0x80) == 0) break;
    }
    if (length > left()) {
      fail(at, std::string(what) + " claims " + std::to_string(length) + " bytes, but only " +
                   std::to_string(left()) + " are left");
    }
    // A view into the input, not a copy, so the stream must stay in memory for as long as the
    // names are used.
    std::string_view s(reinterpret_cast<const char*>(in_.data() + pos_), length);
    pos_ += length;
    return s;
  }

  // ---- values ----

  std::string context() const {
    switch (where_.kind) {
      case Where::kMember:
        return "member " + quoted(members_[where_.member].name) + " of object " +
               std::to_string(where_.objectId);
      case Where::kElement:
        return "an element of array " + std::to_string(where_.objectId);
      case Where::kTop:
        break;
    }
    return "the stream";
  }

  void primitiveType(std::uint8_t p, std::size_t at) const {
    if (primitiveSize(p) < 0) {
      fail(at, "expected a primitive type (1-3, 5-16), found " + std::to_string(p) + " (" +
                   std::string(primitiveTypeName(p)) + ")");
    }
  }

  // One primitive value; returns its bits for the 1- and 4-byte types the records use.
  std::uint32_t primitive(std::uint8_t p) {
    std::size_t at = pos_;
    switch (p) {
      case kBoolean: {
        std::uint8_t b = u8("a Boolean");
        if (b > 1) fail(at, "expected a Boolean of 0 or 1 in " + context() + ", found " + std::to_string(b));
        return b;
      }
      case kChar:
        utf8Char();
        return 0;
      case kDecimal:
        decimal();
        return 0;
      default:
        break;
    }
    // Never -1 here: each caller has either passed the type through primitiveType() or compared it
    // with the type of a layout member.
    const int size = primitiveSize(p);
    if (left() < static_cast<std::size_t>(size)) {
      truncated("a " + std::string(primitiveTypeName(p)) + " in " + context());
    }
    // Int32, UInt32 and Single return their bits. The remaining fixed sizes are only skipped, as
    // no save record member has such a type.
    if (size == 4) return u32("a value");
    pos_ += static_cast<std::size_t>(size);
    return 0;
  }

  // A Char is one UTF-16 unit written as UTF-8: 1 to 3 bytes, shortest form, no surrogate.
  void utf8Char() {
    std::size_t at = pos_;
    std::uint8_t b0 = u8("a Char");
    if (b0 < 0x80) return;
    // The leading bits give the number of bytes that follow. A stray continuation byte or the
    // start of a four-byte sequence gives -1, since neither can begin a single UTF-16 unit.
    int extra = (b0 & 0xe0) == 0xc0 ? 1 : (b0 & 0xf0) == 0xe0 ? 2 : -1;
    if (extra < 0) fail(at, "expected a Char (UTF-8 of 1 to 3 bytes), found the byte " + std::to_string(b0));
    std::uint32_t cp = b0 & (extra == 1 ? 0x1f : 0x0f);
    for (int i = 0; i < extra; ++i) {
      std::uint8_t b = u8("the rest of a Char");
      if ((b & 0xc0) != 0x80) fail(at, "expected a Char (UTF-8 of 1 to 3 bytes), found a broken sequence");
      // Each further byte adds six bits: e2 82 ac starts with 2, becomes 0x82 and ends as 0x20ac.
      cp = (cp << 6) | (b & 0x3f);
    }
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (cp >= 0xd800 && cp <= 0xdfff)) {
      fail(at, "expected a Char (UTF-8 of 1 to 3 bytes), found an overlong form or a surrogate");
    }
  }

  // A Decimal is its invariant-culture text: an optional minus, digits, an optional fraction.
  void decimal() {
    std::size_t at = pos_;
    std::string_view s = string("a Decimal");
    std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    bool digits = false, point = false, ok = true;
    for (; i < s.size() && ok; ++i) {
      if (s[i] >= '0' && s[i] <= '9') {
        digits = true;
      } else if (s[i] == '.' && !point) {
        point = true;
      } else {
        ok = false;
      }
    }
    // At least one digit is required besides the right characters: "-1.50" passes, while "-", "."
    // and "1.2.3" are refused.
    if (!ok || !digits) fail(at, "expected a Decimal number, found " + quoted(s));
  }

  // The elements of an array of primitives, which follow its header inline. Returns where they start.
  std::size_t primitiveElements(std::uint8_t p, std::int64_t n) {
    const std::size_t start = pos_;
    const int size = primitiveSize(p);
    if (size == 0) {
      // Char and Decimal take at least a byte each.
      if (n > static_cast<std::int64_t>(left())) {
        fail(pos_, "expected " + std::to_string(n) + " " + std::string(primitiveTypeName(p)) +
                       " values, but only " + std::to_string(left()) + " bytes are left");
      }
      for (std::int64_t i = 0; i < n; ++i) primitive(p);
      return start;
    }
    // Cannot overflow: n is at most 2^31-1 and a value takes at most 8 bytes.
    const std::int64_t bytes = n * size;
    if (bytes > static_cast<std::int64_t>(left())) {
      fail(pos_, "expected " + std::to_string(n) + " " + std::string(primitiveTypeName(p)) + " values (" +
                     std::to_string(bytes) + " bytes), but only " + std::to_string(left()) + " are left");
    }
    // Booleans are checked here one by one, after the bounds check above has made the indexing
    // valid. resolve() can then copy the entries without looking at them again. Other fixed-size
    // types have no bit patterns to refuse and are skipped in one step.
    if (p == kBoolean) {
      for (std::int64_t i = 0; i < n; ++i) {
        auto b = static_cast<std::uint8_t>(in_[pos_ + static_cast<std::size_t>(i)]);
        if (b > 1)
          fail(pos_ + static_cast<std::size_t>(i),
               "expected a Boolean of 0 or 1, found " + std::to_string(b));
      }
    }
    pos_ += static_cast<std::size_t>(bytes);
    return start;
  }

  // A value of declared type `slot`. `rootMember` is the layout index when it is a member of the root
  // object, else -1. Returns how many values it stands for (a null run in an array stands for several).
  std::int64_t value(Slot slot, int rootMember, std::int64_t slotsLeft) {
    // Primitives with a declared type stand in the stream as bare bytes without a record type, so
    // this must come before the type byte is read.
    if (slot.binaryType == kPrimitive) {
      std::uint32_t bits = primitive(slot.primitive);
      if (rootMember >= 0) values_.scalars[static_cast<std::size_t>(rootMember)] = bits;
      return 1;
    }
    std::size_t at = pos_;
    std::uint8_t t = u8("a value record");
    // Library records may stand in front of the value's own record. `at` moves along with them, so
    // that it ends on the type byte of the value.
    while (t == kBinaryLibrary) {
      library();
      at = pos_;
      t = u8("a value record");
    }
    // For a typed root only the Boolean array gets here, as its other members are Primitive slots.
    // For an untyped root every member does.
    if (rootMember >= 0) return rootValue(t, at, rootMember);
    switch (t) {
      case kObjectNull:
        return 1;
      case kObjectNullMultiple256:
      case kObjectNullMultiple: {
        if (where_.kind != Where::kElement) {
          fail(at, "expected a value for " + context() + ", found " + recordName(t) +
                       ", which only arrays may hold");
        }
        std::int64_t n = t == kObjectNullMultiple256 ? u8("a null count") : i32("a null count");
        // The lower bound makes every run use up at least one element, so the array's count keeps
        // falling. The upper bound keeps that count from dropping below 0, which run() would not
        // take for the end.
        if (n < 1 || n > slotsLeft) {
          fail(at, "expected a null count from 1 to the " + std::to_string(slotsLeft) + " elements left in " +
                       context() + ", found " + std::to_string(n));
        }
        return n;
      }
      case kMemberReference:
        reference(at);
        return 1;
      case kMemberPrimitiveTyped: {
        // A value that carries its own primitive type is allowed only where the slot is declared
        // as Object.
        if (slot.binaryType != kObject) {
          fail(at, "expected a value of type " + slotName(slot) + " for " + context() + ", found " +
                       recordName(t));
        }
        std::size_t pat = pos_;
        std::uint8_t p = u8("a primitive type");
        primitiveType(p, pat);
        primitive(p);
        return 1;
      }
      default:
        if (!accepts(slot, t)) {
          fail(at, "expected a value of type " + slotName(slot) + " for " + context() + ", found " +
                       recordName(t));
        }
        // Reads a string or an array of primitives whole. For a class or another array with
        // elements it reads just the header and pushes a frame.
        object(t, at);
        return 1;
    }
  }

  // A value of the root object that is a record: the Boolean array (as a reference or inline), or any
  // member of a root that describes its members without types.
  std::int64_t rootValue(std::uint8_t t, std::size_t at, int index) {
    const MemberLayout& m = rootLayout_->members[static_cast<std::size_t>(index)];
    auto name = [&] { return "member " + quoted(m.name) + " of " + std::string(rootLayout_->className); };
    if (m.kind == MemberKind::kBooleanArray) {
      if (t == kMemberReference) {
        // The array may come later in the stream, so only its id is kept, and resolve() looks it
        // up after the message end.
        select_ = {reference(at), at};
      } else if (t == kArraySinglePrimitive || t == kBinaryArray) {
        // An array written in place is also remembered by id, which leaves resolve() a single path
        // for both forms.
        select_ = {object(t, at), at};
      } else if (t == kObjectNull) {
        selectIsNull_ = true;
      } else {
        fail(at, "expected an array of Boolean, a reference to one or null for " + name() + ", found " +
                     recordName(t));
      }
      return 1;
    }
    if (t != kMemberPrimitiveTyped) {
      fail(at, "expected a MemberPrimitiveTyped " + kindName(m.kind) + " for " + name() + ", found " +
                   recordName(t));
    }
    std::size_t pat = pos_;
    std::uint8_t p = u8("a primitive type");
    // root() could not check the types of an untyped class, so the check is made here, on the type
    // byte that comes with the value itself.
    if (p != slotOf(m.kind).primitive) {
      fail(pat, "expected " + name() + " to be " + kindName(m.kind) + ", found " +
                    std::string(primitiveTypeName(p)));
    }
    values_.scalars[static_cast<std::size_t>(index)] = primitive(p);
    return 1;
  }

  std::int32_t reference(std::size_t at) {
    std::int32_t id = i32("a referenced object id");
    // Collected and not looked up, because the object may be defined further on. resolve() checks
    // the whole list.
    references_.push_back({id, at});
    return id;
  }

  // ---- records ----

  void header() {
    std::uint8_t t = u8("the stream header (record type 0)");
    if (t != kSerializedStreamHeader)
      fail(0, "expected the stream header (record type 0), found " + recordName(t));
    // Needed before any object record is read: addObject() and classRecord() recognise the root by
    // this id.
    rootId_ = i32("the root id");
    i32("the header id");
    std::size_t at = pos_;
    std::int32_t major = i32("the major version");
    std::int32_t minor = i32("the minor version");
    if (major != 1 || minor != 0) {
      fail(at, "expected format version 1.0, found " + std::to_string(major) + "." + std::to_string(minor));
    }
  }

  void library() {
    std::size_t at = pos_;
    std::int32_t id = i32("a library id");
    string("a library name");
    if (!libraries_.insert(id).second) fail(at, "library id " + std::to_string(id) + " is declared twice");
  }

  // Unlike object references, library ids must be declared before they are used, so this can be
  // checked at once.
  void knownLibrary() {
    std::size_t at = pos_;
    std::int32_t id = i32("a library id");
    if (!libraries_.contains(id)) {
      fail(at, "expected the id of a library declared before, found library id " + std::to_string(id));
    }
  }

  // The type information after a binary type byte: a primitive type, a class name, or nothing.
  Slot additionalInfo(std::uint8_t binaryType) {
    // The names in the type information are read past and dropped; later checks use only the
    // binary type and the primitive type.
    Slot s{binaryType, 0};
    switch (binaryType) {
      case kPrimitive:
      case kPrimitiveArray: {
        std::size_t at = pos_;
        s.primitive = u8("a primitive type");
        primitiveType(s.primitive, at);
        break;
      }
      case kSystemClass:
        string("a class name");
        break;
      case kClass:
        string("a class name");
        knownLibrary();
        break;
      default:
        break;
    }
    return s;
  }

  std::uint8_t binaryType() {
    std::size_t at = pos_;
    std::uint8_t bt = u8("a binary type");
    if (bt > kPrimitiveArray) fail(at, "expected a binary type (0-7), found " + std::to_string(bt));
    return bt;
  }

  void addObject(std::int32_t id, ObjectKind kind, std::size_t at, std::size_t data = 0,
                 std::int64_t length = 0) {
    objects_.push_back({id, kind, at, data, length});
    // Refuses a root that is not a class as soon as its id turns up. Ids used twice are left to
    // resolve(), which finds them in one sorted pass.
    if (id == rootId_ && kind != ObjectKind::kClass) {
      fail(at, "expected the root object " + std::to_string(id) + " to be a class record, found " +
                   recordName(static_cast<std::uint8_t>(in_[at])));
    }
  }

  // Any object record, its type byte at `at` already read. Returns its object id.
  std::int32_t object(std::uint8_t t, std::size_t at) {
    if (isClassRecord(t)) return classRecord(t, at);
    std::int32_t id = i32("an object id");
    switch (t) {
      case kBinaryObjectString:
        string("a string value");
        addObject(id, ObjectKind::kString, at);
        break;
      case kArraySinglePrimitive: {
        // The length is not held against the bytes left at this point. primitiveElements() does
        // that once the element size is known.
        std::int32_t n = count("an array length", 0);
        std::size_t pat = pos_;
        std::uint8_t p = u8("a primitive type");
        primitiveType(p, pat);
        std::size_t data = primitiveElements(p, n);
        addObject(id, p == kBoolean ? ObjectKind::kBooleanArray : ObjectKind::kOtherArray, at, data, n);
        break;
      }
      case kArraySingleObject:
      case kArraySingleString: {
        // No check against the bytes left, because a single null run of a few bytes may stand for
        // a great many elements. Nothing is allocated for the length.
        std::int32_t n = count("an array length", 0);
        addObject(id, ObjectKind::kOtherArray, at, 0, n);
        Slot element{static_cast<std::uint8_t>(t == kArraySingleObject ? kObject : kString), 0};
        // An empty array has no values to wait for, so it gets no frame.
        if (n > 0) stack_.push_back({true, false, id, 0, 0, n, element});
        break;
      }
      case kBinaryArray:
        binaryArray(id, at);
        break;
      default:
        fail(at, "expected an object record, found " + recordName(t));
    }
    return id;
  }

  void binaryArray(std::int32_t id, std::size_t at) {
    std::size_t kat = pos_;
    std::uint8_t kind = u8("an array kind");
    if (kind > 5) fail(kat, "expected an array kind (0-5), found " + std::to_string(kind));
    std::size_t rat = pos_;
    std::int32_t rank = i32("an array rank");
    // Kinds 2 and 5 are the only ones that may have more than one dimension.
    const bool oneDimension = kind == 0 || kind == 1 || kind == 3 || kind == 4;
    if (rank < 1 || rank > kMaxRank || (oneDimension && rank != 1)) {
      fail(rat, "expected an array rank of " + std::string(oneDimension ? "1" : "1 to 32") + ", found " +
                    std::to_string(rank));
    }
    need(static_cast<std::size_t>(rank) * 4, "the array lengths");
    std::int64_t total = 1;
    for (std::int32_t i = 0; i < rank; ++i) {
      std::size_t lat = pos_;
      std::int32_t n = i32("an array length");
      if (n < 0) fail(lat, "expected an array length of 0 or more, found " + std::to_string(n));
      // One empty dimension empties the array, so lengths 3, 0 and 5 give 0. Lengths 65536 and
      // 65536 give 2^32 and are refused at the second one. Both factors are below 2^31, so the
      // product fits in 64 bits.
      total = n == 0 || total == 0 ? 0 : total * n;
      if (total > kMaxArrayElements) fail(lat, "expected an array of at most 2^31-1 elements, found more");
    }
    // Kinds 3 to 5 carry a lower bound for each dimension. The bounds are skipped, since they
    // change neither the number of elements nor their size.
    if (kind >= 3) {
      need(static_cast<std::size_t>(rank) * 4, "the array lower bounds");
      pos_ += static_cast<std::size_t>(rank) * 4;
    }
    Slot element = additionalInfo(binaryType());
    if (element.binaryType == kPrimitive) {
      std::size_t data = primitiveElements(element.primitive, total);
      // Only kind 0 counts as a Boolean array for a save record. With any other kind the elements
      // are still checked, but resolve() will not accept the object for the array member.
      const bool booleans = kind == 0 && element.primitive == kBoolean;
      addObject(id, booleans ? ObjectKind::kBooleanArray : ObjectKind::kOtherArray, at, data, total);
      return;
    }
    addObject(id, ObjectKind::kOtherArray, at, 0, total);
    if (total > 0) stack_.push_back({true, false, id, 0, 0, total, element});
  }

  std::int32_t classRecord(std::uint8_t t, std::size_t at) {
    std::int32_t id = i32("an object id");
    std::uint32_t metaIndex = 0;
    if (t == kClassWithId) {
      std::size_t mat = pos_;
      std::int32_t metaId = i32("a metadata id");
      // Only records with a full description are entered in classes_, so the metadata id must name
      // one of those and not another ClassWithId.
      auto it = classes_.find(metaId);
      if (it == classes_.end()) {
        fail(mat, "expected the id of a class record earlier in the stream, found metadata id " +
                      std::to_string(metaId));
      }
      metaIndex = it->second;
    } else {
      // The description has to be read in full before the object is registered, because the
      // record's values follow directly after it.
      metaIndex = classInfo(t);
      if (!classes_.emplace(id, metaIndex).second)
        fail(at, "object id " + std::to_string(id) + " is used twice");
    }
    addObject(id, ObjectKind::kClass, at);
    const bool isRoot = id == rootId_;
    // Must run before the first member value is read: it sets rootLayout_ and fills rootMap_,
    // which run() and rootValue() use for every member of the root.
    if (isRoot) root(metaIndex, at);
    stack_.push_back({false, isRoot, id, metaIndex, 0, 0, {}});
    return id;
  }

  std::uint32_t classInfo(std::uint8_t t) {
    const bool typed = t == kClassWithMembersAndTypes || t == kSystemClassWithMembersAndTypes;
    ClassMeta meta{};
    meta.nameOffset = pos_;
    meta.name = string("a class name");
    meta.countOffset = pos_;
    // Each member takes at least its name's length byte, and its binary type byte when typed.
    meta.count = static_cast<std::uint32_t>(count("a member count", typed ? 2 : 1));
    meta.first = static_cast<std::uint32_t>(members_.size());
    meta.typed = typed;
    for (std::uint32_t i = 0; i < meta.count; ++i) {
      std::size_t nat = pos_;
      // Without type information a member may hold any object record, and so it starts as Object.
      // A typed record overwrites the slot below.
      members_.push_back({string("a member name"), Slot{kObject, 0}, nat, 0, 0});
    }
    if (typed) {
      // Two passes, since the stream holds all the binary types first and then all the additional
      // information. An Int32 member followed by a Boolean array is written as 00 07 and then 08
      // 01.
      for (std::uint32_t i = 0; i < meta.count; ++i) {
        members_[meta.first + i].typeOffset = pos_;
        members_[meta.first + i].slot.binaryType = binaryType();
      }
      for (std::uint32_t i = 0; i < meta.count; ++i) {
        // The reference stays valid, because additionalInfo() reads strings and library ids but
        // adds no members.
        MemberMeta& m = members_[meta.first + i];
        m.infoOffset = pos_;
        m.slot = additionalInfo(m.slot.binaryType);
      }
    }
    // The library id comes after the member descriptions, and only in the two class records that
    // are not system classes.
    if (t == kClassWithMembers || t == kClassWithMembersAndTypes) knownLibrary();
    metas_.push_back(meta);
    return static_cast<std::uint32_t>(metas_.size() - 1);
  }

  // The root object's class: one of the layouts by name, with exactly its members, each of its type.
  void root(std::uint32_t metaIndex, std::size_t at) {
    // A second root is refused here rather than in resolve(), since it would otherwise overwrite
    // the layout and the values already stored.
    if (rootLayout_ != nullptr) fail(at, "object id " + std::to_string(rootId_) + " is used twice");
    const ClassMeta& meta = metas_[metaIndex];
    for (const RecordLayout* layout : layouts_) {
      if (layout->className == meta.name) rootLayout_ = layout;
    }
    if (rootLayout_ == nullptr) {
      std::string expected;
      for (std::size_t i = 0; i < layouts_.size(); ++i) {
        expected += (i == 0                     ? ""
                     : i + 1 == layouts_.size() ? " or "
                                                : ", ") +
                    std::string(layouts_[i]->className);
      }
      fail(meta.nameOffset,
           "expected the root object to be of class " + expected + ", found class " + quoted(meta.name));
    }
    const RecordLayout& layout = *rootLayout_;
    values_.layout = rootLayout_;
    // This check keeps rootMap_ and `seen` in range below, provided that no layout has more than
    // kMaxMembers members. Together with the checks for unknown and repeated names, it also
    // ensures that every member of the layout is present exactly once.
    if (meta.count != layout.members.size()) {
      fail(meta.countOffset, "expected " + std::to_string(layout.members.size()) + " members in class " +
                                 std::string(layout.className) + ", found " + std::to_string(meta.count));
    }
    std::array<bool, kMaxMembers> seen{};
    for (std::uint32_t i = 0; i < meta.count; ++i) {
      const MemberMeta& m = members_[meta.first + i];
      std::size_t j = 0;
      while (j < layout.members.size() && layout.members[j].name != m.name) ++j;
      if (j == layout.members.size()) {
        fail(m.nameOffset,
             "expected a member of class " + std::string(layout.className) + ", found " + quoted(m.name));
      }
      if (seen[j]) fail(m.nameOffset, "member " + quoted(m.name) + " appears twice");
      seen[j] = true;
      // The stream may list the members in another order. If its first member is the third of the
      // layout, rootMap_[0] is 2 and the value goes to scalars[2].
      rootMap_[i] = static_cast<int>(j);
      const Slot want = slotOf(layout.members[j].kind);
      if (meta.typed && (m.slot.binaryType != want.binaryType || m.slot.primitive != want.primitive)) {
        // Points at the byte that differs: the binary type if that is wrong, else the primitive
        // type behind it.
        fail(m.slot.binaryType != want.binaryType ? m.typeOffset : m.infoOffset,
             "expected member " + quoted(m.name) + " of " + std::string(layout.className) + " to be " +
                 kindName(layout.members[j].kind) + ", found " + slotName(m.slot));
      }
    }
  }

  // ---- after the message end ----

  void resolve() {
    // Sorting by id puts duplicates side by side and allows the binary search below. The offset as
    // second key makes the message name the later record as the repeated one and the earlier as
    // the first.
    std::sort(objects_.begin(), objects_.end(), [](const ObjectEntry& a, const ObjectEntry& b) {
      return a.id != b.id ? a.id < b.id : a.offset < b.offset;
    });
    for (std::size_t i = 1; i < objects_.size(); ++i) {
      if (objects_[i].id == objects_[i - 1].id) {
        fail(objects_[i].offset, "object id " + std::to_string(objects_[i].id) +
                                     " is used twice (first at byte " +
                                     std::to_string(objects_[i - 1].offset) + ")");
      }
    }
    auto find = [&](std::int32_t id) -> const ObjectEntry* {
      auto it = std::lower_bound(objects_.begin(), objects_.end(), id,
                                 [](const ObjectEntry& e, std::int32_t v) { return e.id < v; });
      return it != objects_.end() && it->id == id ? &*it : nullptr;
    };
    // References from every object are checked, not just the root's, so one dangling id anywhere
    // refuses the stream.
    for (const Reference& r : references_) {
      if (find(r.id) == nullptr) {
        fail(r.offset, "expected a reference to an object of the stream, found a reference to object " +
                           std::to_string(r.id) + ", which the stream never defines");
      }
    }
    std::size_t index = 0;
    while (index < rootLayout_->members.size() &&
           rootLayout_->members[index].kind != MemberKind::kBooleanArray)
      ++index;
    // A null array reads as one without entries.
    if (index == rootLayout_->members.size() || selectIsNull_) return;
    const std::string name =
        "member " + quoted(rootLayout_->members[index].name) + " of " + std::string(rootLayout_->className);
    // The root's members have all been read by now, so select_ holds the id of the array, whether
    // it was written in place or referred to.
    const ObjectEntry* e = find(select_.id);
    if (e == nullptr) fail(select_.offset, "expected " + name + " to refer to an object of the stream");
    if (e->kind != ObjectKind::kBooleanArray) {
      fail(select_.offset, "expected " + name + " to be an array of Boolean, found object " +
                               std::to_string(e->id) + " at byte " + std::to_string(e->offset) +
                               ", which is " + recordName(static_cast<std::uint8_t>(in_[e->offset])));
    }
    // Any length: the bytes of the entries have been read, so it costs no more than the file.
    values_.flags.resize(static_cast<std::size_t>(e->length));
    for (std::int64_t i = 0; i < e->length; ++i) {
      // The bytes were checked to be 0 or 1 when the array was read, so this comparison loses
      // nothing.
      values_.flags[static_cast<std::size_t>(i)] = in_[e->data + static_cast<std::size_t>(i)] != std::byte{0};
    }
  }

  std::span<const std::byte> in_;
  std::span<const RecordLayout* const> layouts_;
  // The next byte to read. It never exceeds in_.size(), which need() and left() rely on.
  std::size_t pos_ = 0;
  std::int32_t rootId_ = 0;
  // Null until the root object's class record has been read, which also makes it the sign that the
  // root was found.
  const RecordLayout* rootLayout_ = nullptr;
  RecordValues values_;
  // From the position of a member in the stream to its index in the layout; filled by root().
  std::array<int, kMaxMembers> rootMap_{};
  Reference select_{};
  bool selectIsNull_ = false;
  Where where_;
  std::vector<Frame> stack_;
  std::vector<ClassMeta> metas_;
  std::vector<MemberMeta> members_;
  // Ordered, not hashed: ids chosen to collide in a hash table would make a small file slow to read.
  std::map<std::int32_t, std::uint32_t> classes_;  // object id of a class record -> its description
  std::set<std::int32_t> libraries_;
  std::vector<ObjectEntry> objects_;
  std::vector<Reference> references_;
};

}  // namespace

// The result holds no views into the stream, but its `layout` points at the caller's own
// RecordLayout, which must outlive it. A stream that is refused throws Error and gives no partial
// values.
RecordValues read(std::span<const std::byte> stream, std::span<const RecordLayout* const> layouts) {
  return Decoder(stream, layouts).run();
}

}  // namespace nrbf
