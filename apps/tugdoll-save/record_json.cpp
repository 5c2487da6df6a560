/*
 * Turns a save record into JSON and back without losing a bit. A record keeps one 32-bit pattern
 * per layout member in scalars, at that member's index, while the Boolean array stands apart in
 * flags. Going out, the member's kind decides how its pattern is shown, and a Single is written
 * both as a short number and as its pattern. Coming in, the code first settles which object holds
 * the members and refuses unknown keys, then parses member by member in layout order. Absent
 * members are gathered and reported together at the end; any other problem throws JsonRecordError
 * at once.
 */
#include "record_json.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

// The buffer holds "0x", 8 digits and the terminator, 11 in all. Zero padding keeps the length at
// the 10 characters that parseBits insists on: 1.0f gives "0x3f800000", and 0 gives "0x00000000".
std::string hexBits(std::uint32_t bits) {
  char buf[11];
  std::snprintf(buf, sizeof buf, "0x%08x", bits);
  return buf;
}

// A finite Single as the double of its shortest decimal form, so the JSON shows 0.1 and not
// 0.10000000149011612.
double shortestDouble(float f) {
  char buf[32];
  // to_chars writes no terminator, so the last byte of the buffer is held back for the one that
  // strtod needs.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, f);
  *end = '\0';
  return std::strtod(buf, nullptr);
}

// JSON has no literal for NaN or the infinities, so they become strings. Every NaN gives the same
// "NaN"; its sign and payload are kept only by the "NAME.bits" key beside it.
OrderedJson singleToJson(float f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  return shortestDouble(f);
}

// Being noreturn, it lets callers carry on as if the check had passed, and parseSingle end its
// string branch without a return.
[[noreturn]] void refuse(const std::string& member, const std::string& why) {
  throw JsonRecordError("member \"" + member + "\": " + why);
}

std::uint32_t parseBits(const std::string& member, const OrderedJson& v) {
  const std::string key = member + ".bits";
  if (!v.is_string()) throw JsonRecordError("key \"" + key + "\": expected a string \"0x\" + 8 hex digits");
  const std::string s = v.get<std::string>();
  std::uint32_t bits = 0;
  // from_chars accepts no "0x" in base 16, so the prefix is checked and skipped by hand. The
  // length is tested first, which keeps both pointers inside the string. Digits may be of either
  // case, but the "x" must be small.
  auto [end, ec] = s.size() == 10 && s.starts_with("0x")
                       ? std::from_chars(s.data() + 2, s.data() + 10, bits, 16)
                       : std::from_chars_result{s.data(), std::errc::invalid_argument};
  // Parsing stops at the first character that is no hex digit, so "0x3f80000g" yields a value but
  // ends one short, and is refused here.
  if (ec != std::errc() || end != s.data() + 10) {
    throw JsonRecordError("key \"" + key + "\": expected \"0x\" + 8 hex digits, found \"" + s + "\"");
  }
  return bits;
}

// The Single that a JSON value names: a number, or "NaN", "Infinity", "-Infinity".
float parseSingle(const std::string& member, const OrderedJson& v, double* asDouble) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    refuse(member, "expected a number, \"NaN\", \"Infinity\" or \"-Infinity\", found \"" + s + "\"");
  }
  if (!v.is_number()) refuse(member, "expected a number (Single), found " + v.dump());
  const double d = v.get<double>();
  const auto f = static_cast<float>(d);
  // A number too large for a Single, such as 1e39, turns infinite in the cast. It is refused
  // rather than stored, since an infinity has to be spelled as its string.
  if (std::isinf(f)) refuse(member, "the number " + v.dump() + " is out of the range of a Single");
  *asDouble = d;
  return f;
}

std::int32_t parseInt32(const std::string& member, const OrderedJson& v) {
  // A number written with a fraction or exponent, such as 1.0, is a float to the parser and is
  // refused even when its value is whole.
  if (!v.is_number_integer()) refuse(member, "expected a whole number (Int32), found " + v.dump());
  // The parser stores non-negative integers as unsigned, so these are compared as such. Read as
  // int64, 18446744073709551615 would wrap to -1 and pass the range check.
  if (v.is_number_unsigned() ? v.get<std::uint64_t>() > INT32_MAX
                             : (v.get<std::int64_t>() < INT32_MIN || v.get<std::int64_t>() > INT32_MAX)) {
    refuse(member, "the number " + v.dump() + " is out of the range of an Int32");
  }
  return static_cast<std::int32_t>(v.get<std::int64_t>());
}

}  // namespace

OrderedJson recordToJson(const nrbf::RecordValues& values) {
  const nrbf::RecordLayout& layout = *values.layout;
  OrderedJson members = OrderedJson::object();
  for (std::size_t i = 0; i < layout.members.size(); ++i) {
    const std::string name(layout.members[i].name);
    const std::uint32_t bits = values.scalars[i];
    switch (layout.members[i].kind) {
      case nrbf::MemberKind::kInt32:
        members[name] = std::bit_cast<std::int32_t>(bits);
        break;
      case nrbf::MemberKind::kSingle:
        members[name] = singleToJson(std::bit_cast<float>(bits));
        members[name + ".bits"] = hexBits(bits);
        break;
      case nrbf::MemberKind::kBoolean:
        // Any nonzero pattern shows as true; reading it back stores 1.
        members[name] = bits != 0;
        break;
      case nrbf::MemberKind::kBooleanArray: {
        OrderedJson flags = OrderedJson::array();
        for (bool f : values.flags) flags.push_back(f);
        members[name] = flags;
        break;
      }
    }
  }
  // The ordered JSON type keeps insertion order, so "class" comes first and the members follow in
  // layout order.
  OrderedJson doc = OrderedJson::object();
  doc["class"] = layout.className;
  doc["members"] = members;
  return doc;
}

nrbf::RecordValues recordFromJson(const nrbf::RecordLayout& layout, const OrderedJson& doc) {
  if (!doc.is_object())
    throw JsonRecordError("expected a JSON object, found " + std::string(doc.type_name()));
  const OrderedJson* members = &doc;
  // Either key marks the full form; with neither, doc itself is the members object. "class" may be
  // left out of the full form, but "members" may not.
  if (doc.contains("members") || doc.contains("class")) {
    for (const auto& [key, v] : doc.items()) {
      if (key != "members" && key != "class")
        throw JsonRecordError("unknown key \"" + key + "\" beside \"class\" and \"members\"");
    }
    if (doc.contains("class") && doc["class"] != layout.className) {
      throw JsonRecordError("the object is of class " + doc["class"].dump() + ", not " +
                            std::string(layout.className));
    }
    // Looking up an absent key in a const JSON object is undefined, so contains() must come first
    // here and in the class check above.
    if (!doc.contains("members") || !doc["members"].is_object())
      throw JsonRecordError("expected an object \"members\"");
    members = &doc["members"];
  }

  nrbf::RecordValues values;
  // Only the address is kept, so the layout must outlive the returned record.
  values.layout = &layout;
  // Finds the member that a key belongs to. "NAME.bits" counts only for a Single; the same suffix
  // on an Int32 makes the key unknown.
  auto memberOf = [&](std::string_view key) -> std::optional<nrbf::MemberLayout> {
    for (const nrbf::MemberLayout& m : layout.members) {
      if (m.name == key || (m.kind == nrbf::MemberKind::kSingle && key == std::string(m.name) + ".bits"))
        return m;
    }
    return std::nullopt;
  };
  for (const auto& [key, v] : members->items()) {
    if (!memberOf(key))
      throw JsonRecordError("unknown member \"" + key + "\" for class " + std::string(layout.className));
  }

  std::string missing;
  for (std::size_t i = 0; i < layout.members.size(); ++i) {
    const nrbf::MemberLayout& m = layout.members[i];
    const std::string name(m.name);
    const bool hasValue = members->contains(name);
    if (m.kind == nrbf::MemberKind::kSingle) {
      const std::string bitsKey = name + ".bits";
      const bool hasBits = members->contains(bitsKey);
      if (!hasValue && !hasBits) {
        missing += (missing.empty() ? "" : ", ") + name;
        continue;
      }
      double asDouble = 0;
      // With only the bits given, f is a placeholder that is never compared or stored.
      const float f = hasValue ? parseSingle(name, (*members)[name], &asDouble) : 0.0f;
      if (!hasBits) {
        values.scalars[i] = std::bit_cast<std::uint32_t>(f);
        continue;
      }
      const std::uint32_t bits = parseBits(name, (*members)[bitsKey]);
      const float fromBits = std::bit_cast<float>(bits);
      // Normally the number cast to a Single has the given bits: 0.1 beside 0x3dcccccd. The second
      // test accepts the exact double that dump prints for those bits, in case casting it rounds
      // to a neighbouring Single. Zeros are compared with their sign, so -0.0 agrees with
      // 0x80000000 and 0.0 does not. Any NaN agrees with any NaN.
      if (hasValue) {
        // They agree when they name the same Single; the bits then say exactly which NaN or zero.
        const bool agree = std::isnan(f)   ? std::isnan(fromBits)
                           : std::isinf(f) ? f == fromBits
                                           : std::bit_cast<std::uint32_t>(f) == bits ||
                                                 std::bit_cast<std::uint64_t>(asDouble) ==
                                                     std::bit_cast<std::uint64_t>(shortestDouble(fromBits));
        if (!agree) {
          refuse(name, "the number " + (*members)[name].dump() + " disagrees with " + bitsKey + " " +
                           hexBits(bits) + " (" + singleToJson(fromBits).dump() +
                           "); change or drop one of them");
        }
      }
      // The given pattern is stored, not f, because f has lost the payload of a NaN.
      values.scalars[i] = bits;
      continue;
    }
    if (!hasValue) {
      missing += (missing.empty() ? "" : ", ") + name;
      continue;
    }
    const OrderedJson& v = (*members)[name];
    switch (m.kind) {
      case nrbf::MemberKind::kInt32:
        values.scalars[i] = std::bit_cast<std::uint32_t>(parseInt32(name, v));
        break;
      case nrbf::MemberKind::kBoolean:
        if (!v.is_boolean()) refuse(name, "expected true or false, found " + v.dump());
        values.scalars[i] = v.get<bool>() ? 1 : 0;
        break;
      case nrbf::MemberKind::kBooleanArray:
        if (!v.is_array()) refuse(name, "expected an array of booleans, found " + v.dump());
        // The array sets its own length, and an empty one is accepted.
        values.flags.resize(v.size());
        for (std::size_t k = 0; k < v.size(); ++k) {
          if (!v[k].is_boolean())
            refuse(name, "entry " + std::to_string(k) + " is " + v[k].dump() + ", not true or false");
          values.flags[k] = v[k].get<bool>();
        }
        break;
      // Singles were handled above and left the loop step by continue; the case only completes the
      // switch.
      case nrbf::MemberKind::kSingle:
        break;
    }
  }
  if (!missing.empty())
    throw JsonRecordError("missing members of " + std::string(layout.className) + ": " + missing);
  return values;
}
