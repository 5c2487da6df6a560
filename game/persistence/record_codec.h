// Which types are save records and how each maps onto the stream: its class name and its members in
// declaration order, one table per record that the reader, the writer and the tools share.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "game/persistence/car_index_data.h"
#include "game/persistence/nrbf_format.h"
#include "game/persistence/nrbf_reader.h"
#include "game/persistence/nrbf_writer.h"
#include "game/persistence/player_canvas_data.h"
#include "game/persistence/player_data.h"
#include "game/persistence/store_manager_data.h"

// Ties a name in the stream to a pointer to member. M, the member's type, later selects the Kind
// and the store and load overloads.
template <class R, class M>
struct RecordField {
  std::string_view name;
  M R::*member;
};

// Lets R and M be deduced, so that the tables below need not spell them out.
template <class R, class M>
constexpr RecordField<R, M> field(std::string_view name, M R::*member) {
  return {name, member};
}

/// Specialised for each save record; a type without it is not serializable.
template <class R>
struct RecordTraits;

// A field's position in kFields is also its index in scalars and its place in the written stream:
// CarIndex has slot 0, coins slot 1.
template <>
struct RecordTraits<CarIndexData> {
  static constexpr std::string_view kClassName = "CarIndexData";
  static constexpr auto kFields = std::tuple{
      field("CarIndex", &CarIndexData::CarIndex),
      field("coins", &CarIndexData::coins),
      field("BubbleUpgradeValue", &CarIndexData::BubbleUpgradeValue),
      field("CursorUpgradeValue", &CarIndexData::CursorUpgradeValue),
      field("PlayerIndex", &CarIndexData::PlayerIndex),
      field("HowManyCarsLeft", &CarIndexData::HowManyCarsLeft),
      field("HowManyBubblesLeft", &CarIndexData::HowManyBubblesLeft),
      field("CursorSliderUpgradeValue", &CarIndexData::CursorSliderUpgradeValue),
      field("BubbleSliderUpgradeValue", &CarIndexData::BubbleSliderUpgradeValue),
      field("LevelIndex", &CarIndexData::LevelIndex),
  };
};

// The quoted names go into the stream as they stand, so changing the spelling of one changes the
// file format, while the C++ member may be renamed freely.
template <>
struct RecordTraits<StoreManagerData> {
  static constexpr std::string_view kClassName = "StoreManagerData";
  static constexpr auto kFields = std::tuple{
      field("BubbleUpgradePrice", &StoreManagerData::BubbleUpgradePrice),
      field("CursorUpgradePrice", &StoreManagerData::CursorUpgradePrice),
      field("BubbleSliderValue", &StoreManagerData::BubbleSliderValue),
      field("CursorSliderValue", &StoreManagerData::CursorSliderValue),
      field("CursorUpdraded", &StoreManagerData::CursorUpdraded),
      field("BubbleUpdraded", &StoreManagerData::BubbleUpdraded),
  };
};

// Select takes index 1 like any other field, but its data travels in flags, so scalars[1] carries
// nothing for it.
template <>
struct RecordTraits<PlayerData> {
  static constexpr std::string_view kClassName = "PlayerData";
  static constexpr auto kFields = std::tuple{
      field("Selected", &PlayerData::Selected),
      field("Select", &PlayerData::Select),
  };
};

// Has the same member names and types as PlayerData; only the class name tells the two apart in a
// stream.
template <>
struct RecordTraits<PlayerCanvasData> {
  static constexpr std::string_view kClassName = "PlayerCanvasData";
  static constexpr auto kFields = std::tuple{
      field("Selected", &PlayerCanvasData::Selected),
      field("Select", &PlayerCanvasData::Select),
  };
};

// Tests only that both names exist. The primary RecordTraits is never defined, so a type without a
// specialisation fails here and not deep inside the templates.
template <class R>
concept SaveRecord = requires {
  RecordTraits<R>::kClassName;
  RecordTraits<R>::kFields;
};

namespace record_detail {

// Left undefined, so that a field of a type without a specialisation below stops the build.
template <class M>
struct Kind;
template <>
struct Kind<std::int32_t> {
  static constexpr nrbf::MemberKind value = nrbf::MemberKind::kInt32;
};
template <>
struct Kind<float> {
  static constexpr nrbf::MemberKind value = nrbf::MemberKind::kSingle;
};
template <>
struct Kind<bool> {
  static constexpr nrbf::MemberKind value = nrbf::MemberKind::kBoolean;
};
template <>
struct Kind<std::vector<bool>> {
  static constexpr nrbf::MemberKind value = nrbf::MemberKind::kBooleanArray;
};

// Drops the member pointer, which gives fields of different types one common type that fits in an
// array.
template <class R, class M>
constexpr nrbf::MemberLayout layoutOf(const RecordField<R, M>& f) {
  return {f.name, Kind<M>::value};
}

// Keeps the bits and not the number's meaning: -1 is held as 0xFFFFFFFF and load turns it back
// into -1.
inline void store(nrbf::RecordValues& v, std::size_t i, std::int32_t x) {
  v.scalars[i] = std::bit_cast<std::uint32_t>(x);
}
// Also a copy of the bits, not a conversion: 1.0f is held as 0x3F800000, not as 1.
inline void store(nrbf::RecordValues& v, std::size_t i, float x) {
  v.scalars[i] = std::bit_cast<std::uint32_t>(x);
}
inline void store(nrbf::RecordValues& v, std::size_t i, bool x) {
  v.scalars[i] = x ? 1 : 0;
}
// Ignores the index because a record has a single flags vector; a second array field would
// overwrite the first.
inline void store(nrbf::RecordValues& v, std::size_t, const std::vector<bool>& x) {
  v.flags = x;
}

inline void load(const nrbf::RecordValues& v, std::size_t i, std::int32_t& x) {
  x = std::bit_cast<std::int32_t>(v.scalars[i]);
}
inline void load(const nrbf::RecordValues& v, std::size_t i, float& x) {
  x = std::bit_cast<float>(v.scalars[i]);
}
// Any nonzero slot counts as true, though store writes only 0 or 1.
inline void load(const nrbf::RecordValues& v, std::size_t i, bool& x) {
  x = v.scalars[i] != 0;
}
inline void load(const nrbf::RecordValues& v, std::size_t, std::vector<bool>& x) {
  x = v.flags;
}

// Built at compile time, once per record type. Its static storage is what lets recordLayout return
// a reference, and RecordValues keep a pointer, that never dangles.
template <SaveRecord R>
struct Layout {
  // Unpacks the field tuple into an array in the same order. PlayerData gives {"Selected", kInt32}
  // and {"Select", kBooleanArray}.
  static constexpr auto members = std::apply(
      [](const auto&... f) { return std::array<nrbf::MemberLayout, sizeof...(f)>{layoutOf(f)...}; },
      RecordTraits<R>::kFields);
  static_assert(members.size() <= nrbf::kMaxMembers);
  // One flags vector in RecordValues and one array id in the writer serve the whole record, so a
  // second array must be refused at compile time.
  static_assert(std::count_if(members.begin(), members.end(),
                              [](const nrbf::MemberLayout& m) {
                                return m.kind == nrbf::MemberKind::kBooleanArray;
                              }) <= 1,
                "the stream layout has room for one Boolean array");
  static constexpr nrbf::RecordLayout value{RecordTraits<R>::kClassName, members};
};

}  // namespace record_detail

/// The stream description of record type R.
template <SaveRecord R>
constexpr const nrbf::RecordLayout& recordLayout() {
  return record_detail::Layout<R>::value;
}

/// The descriptions of all save records, for tools that read any of them.
std::span<const nrbf::RecordLayout* const> allRecordLayouts();

// Copies the record into the form that the writer takes, with the layout pointer set so that write
// can find names and kinds.
template <SaveRecord R>
nrbf::RecordValues toValues(const R& record) {
  nrbf::RecordValues v;
  v.layout = &recordLayout<R>();
  std::size_t i = 0;
  // A fold over the comma operator runs left to right, so i++ gives each field its position in
  // kFields, the same index that the layout and the writer use. The array field advances i as
  // well.
  std::apply([&](const auto&... f) { (record_detail::store(v, i++, record.*(f.member)), ...); },
             RecordTraits<R>::kFields);
  return v;
}

// The inverse of toValues. It does not compare v.layout with R's layout, so the caller must pass
// values that were made for R; decodeRecord does so by offering the reader that layout alone.
template <SaveRecord R>
R fromValues(const nrbf::RecordValues& v) {
  // Starts from the struct's default values; a member not listed in kFields would keep its
  // default, and the listed ones are overwritten.
  R record;
  std::size_t i = 0;
  std::apply([&](const auto&... f) { (record_detail::load(v, i++, record.*(f.member)), ...); },
             RecordTraits<R>::kFields);
  return record;
}

/// Replaces `out` with the stream of `record`.
template <SaveRecord R>
void encodeRecord(const R& record, std::vector<std::byte>& out,
                  std::string_view libraryName = nrbf::kLibraryName) {
  nrbf::write(toValues(record), out, libraryName);
}

/// Decodes a stream whose root object must be an R. Throws nrbf::Error.
template <SaveRecord R>
R decodeRecord(std::span<const std::byte> stream) {
  // The span needs a pointer object in memory to refer to, hence the local variable. As the only
  // layout offered, it makes a stream of another record class an error.
  const nrbf::RecordLayout* layout = &recordLayout<R>();
  return fromValues<R>(nrbf::read(stream, std::span(&layout, 1)));
}
