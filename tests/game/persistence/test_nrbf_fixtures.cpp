// The reader against files written by an independent implementation, and the writer reproducing them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "fixture_files.h"
#include "game/persistence/nrbf_reader.h"
#include "game/persistence/nrbf_writer.h"
#include "game/persistence/record_codec.h"

namespace {

// Runs the codec over the reference files in both directions: each one is read, compared member by
// member with the manifest, then written again and compared with its original bytes. Only the
// library name may differ, so it is either handed to the writer or cut from both sides by
// withoutLibraryName. The later tests take the typed way through decodeRecord and encodeRecord. A
// member name that the layout lacks is recorded as a failure and index 0 returned, so the
// remaining checks still run.
std::size_t memberIndex(const nrbf::RecordLayout& layout, const std::string& name) {
  for (std::size_t i = 0; i < layout.members.size(); ++i) {
    if (layout.members[i].name == name) return i;
  }
  ADD_FAILURE() << "no member " << name << " in " << layout.className;
  return 0;
}

// Skips the library name: header (17) + record type and id (5), then the length-prefixed name.
std::vector<std::byte> withoutLibraryName(const std::vector<std::byte>& s) {
  std::size_t at = 22, length = 0;
  for (int shift = 0;; shift += 7) {
    // at() throws on a stream that ends inside the prefix. Each byte adds seven bits, lowest
    // first, until one has its top bit clear.
    auto b = static_cast<std::uint8_t>(s.at(at++));
    length |= static_cast<std::size_t>(b & 0x7f) << shift;
    if ((b & 0x80) == 0) break;
  }
  std::vector<std::byte> out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Drops the prefix along with the name, as it changes with the length. For a name of 66 bytes
    // the prefix is byte 22 and the name 23 to 88, so copying resumes at 23 + 66 = 89.
    if (i < 22 || i >= at + length) out.push_back(s[i]);
  }
  return out;
}

TEST(NrbfFixtures, EveryFileDecodesToItsManifestValuesAndIsWrittenBackByteForByte) {
  const nlohmann::json files = manifest()["files"];
  // Without the count, an entry lost from the manifest would pass unnoticed.
  ASSERT_EQ(files.size(), 13u);
  for (const auto& entry : files) {
    const std::string file = entry["file"];
    SCOPED_TRACE(file);
    const std::vector<std::byte> bytes = fixture(file);
    ASSERT_EQ(bytes.size(), entry["size"].get<std::size_t>());

    const nrbf::RecordValues values = nrbf::read(bytes, allRecordLayouts());
    bool nullArray = false;
    ASSERT_NE(values.layout, nullptr);
    const nrbf::RecordLayout& layout = *values.layout;
    EXPECT_EQ(layout.className, entry["class"].get<std::string>());
    ASSERT_EQ(layout.members.size(), entry["members"].size());
    for (const auto& m : entry["members"]) {
      const std::string name = m["name"];
      SCOPED_TRACE(name);
      // Looked up by name, so the manifest need not list members in layout order; the equal counts
      // above show that none is left over.
      const std::size_t i = memberIndex(layout, name);
      const std::string type = m["type"];
      if (type == "Int32") {
        EXPECT_EQ(layout.members[i].kind, nrbf::MemberKind::kInt32);
        // Scalars of each kind are kept as 32 raw bits, so an integer is reinterpreted: 0xFFFFFFFF
        // is -1.
        EXPECT_EQ(std::bit_cast<std::int32_t>(values.scalars[i]), m["value"].get<std::int32_t>());
      } else if (type == "Single") {
        EXPECT_EQ(layout.members[i].kind, nrbf::MemberKind::kSingle);
        // The bits are hexadecimal text in the manifest; comparing them catches differences that
        // == on floats would hide.
        EXPECT_EQ(values.scalars[i], std::stoul(m["bits"].get<std::string>(), nullptr, 16));
        EXPECT_EQ(std::bit_cast<float>(values.scalars[i]), m["value"].get<float>());
      } else if (type == "Boolean") {
        EXPECT_EQ(layout.members[i].kind, nrbf::MemberKind::kBoolean);
        EXPECT_EQ(values.scalars[i] != 0, m["value"].get<bool>());
      } else {
        ASSERT_EQ(type, "Boolean[]");
        EXPECT_EQ(layout.members[i].kind, nrbf::MemberKind::kBooleanArray);
        // A null array reads as one without entries.
        nullArray = m["value"].is_null();
        ASSERT_EQ(values.flags.size(), nullArray ? 0u : m["length"].get<std::size_t>());
        for (std::size_t k = 0; k < values.flags.size(); ++k)
          EXPECT_EQ(values.flags[k], m["value"][k].get<bool>()) << k;
      }
    }

    std::vector<std::byte> written;
    nrbf::write(values, written, entry["library"].get<std::string>());
    // Every length is written back as it was; a null array comes back as an empty one.
    if (nullArray) {
      // Null and empty arrays are different records in the stream, so the bytes cannot match here;
      // the values read back have to.
      EXPECT_EQ(nrbf::read(written, allRecordLayouts()), values);
      continue;
    }
    EXPECT_EQ(written, bytes);
    // Now with the default library name. The vector still holds the first output, so this also
    // needs write to replace the contents and not append to them.
    nrbf::write(values, written);
    EXPECT_EQ(withoutLibraryName(written), withoutLibraryName(bytes));
  }
}

TEST(NrbfFixtures, TypedDecodeGivesTheRecordStructs) {
  CarIndexData car = decodeRecord<CarIndexData>(fixture("cardata-custom"));
  EXPECT_EQ(car.CarIndex, -1);
  EXPECT_EQ(car.coins, 123456);
  // 257 is 0x101 and 70001 below is 0x11171, so a reader that took only the low byte would fail on
  // both.
  EXPECT_EQ(car.HowManyBubblesLeft, 257);
  EXPECT_EQ(car.BubbleSliderUpgradeValue, 7.25f);
  EXPECT_EQ(car.LevelIndex, 27);

  StoreManagerData store = decodeRecord<StoreManagerData>(fixture("storedata-custom"));
  EXPECT_EQ(store.BubbleUpgradePrice, 1337);
  EXPECT_EQ(store.CursorUpgradePrice, 70001);
  EXPECT_TRUE(store.CursorUpdraded);
  EXPECT_TRUE(store.BubbleUpdraded);

  PlayerData player = decodeRecord<PlayerData>(fixture("playerdata-custom"));
  EXPECT_EQ(player.Selected, 3);
  EXPECT_EQ(player.Select, (std::vector<bool>{true, false, true, true, false, false, true, false}));

  PlayerCanvasData canvas = decodeRecord<PlayerCanvasData>(fixture("playercanvasdata-custom"));
  EXPECT_EQ(canvas.Selected, 10);
  for (bool b : canvas.Select) EXPECT_TRUE(b);
}

TEST(NrbfFixtures, DefaultRecordsAreWrittenAsTheDefaultFiles) {
  auto same = [](auto record, const char* file) {
    std::vector<std::byte> out;
    // Given the library name used in the files, the whole output can be compared, with nothing cut
    // out.
    encodeRecord(record, out, "SaveRecords, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(out, fixture(file)) << file;
  };
  same(CarIndexData{}, "cardata-default");
  same(StoreManagerData{}, "storedata-default");
  same(PlayerData{}, "playerdata-default");
  same(PlayerCanvasData{}, "playercanvasdata-default");
}

TEST(NrbfFixtures, AFileOfAnotherRecordIsRefusedByName) {
  try {
    decodeRecord<PlayerData>(fixture("cardata-default"));
    FAIL() << "accepted";
  } catch (const nrbf::Error& e) {
    // The offset is that of the class name: 17 bytes of header, 5 of record type and id, 1 + 66
    // for the library name, then 1 + 4 for the class record's type and id make 94, or 0x5e.
    EXPECT_EQ(e.offset(), 0x5eu);
    EXPECT_STREQ(
        e.what(),
        "at byte 94: expected the root object to be of class PlayerData, found class \"CarIndexData\"");
  }
}

}  // namespace
