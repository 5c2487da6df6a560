// The store driven from outside by input scripts that tap its buttons by name, checked in the save
// files the run leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/persistence/binary_serializer.h"
#include "run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using apptest::RunResult;
using testsupport::TempDir;

// The store runs as a real headless program on a folder of its own, and the results are read back
// by running the save tool on the files it leaves. A test may first place a record with put(),
// then calls runStore() with a script of timed taps, and last looks at members through saved().
// That order matters, since the folder is the only thing the steps share.
nlohmann::json saved(const TempDir& data, const char* file) {
  const RunResult dump =
      apptest::runProgram(TUGDOLL_SAVE_TOOL, {"dump", (data.path() / "GameData" / file).string()});
  EXPECT_EQ(dump.code, 0) << dump.err;
  // A failed dump has already failed the test above; the null value returned here avoids parsing
  // output that is not JSON.
  return dump.code == 0 ? nlohmann::json::parse(dump.out)["members"] : nlohmann::json{};
}

/// Runs the store (`--scene 1`) for 60 frames with the script.
RunResult runStore(const TempDir& data, const std::string& script) {
  const std::filesystem::path file = data.path() / "input.txt";
  // The unnamed stream closes at the semicolon, so the script is complete before the game opens
  // it.
  std::ofstream(file) << script;
  return apptest::runProgram(TUGDOLL_APP, {"--headless", "--data-dir", data.path().string(), "--scene", "1",
                                           "--frames", "60", "--input", file.string()});
}

template <class Record>
void put(const TempDir& data, const Record& r, const char* file) {
  // This path is shared by the whole test process. It points at the test's folder only during the
  // save and is then cleared, so a later save cannot land in this folder by accident.
  BinarySerializer::persistentDataPath = data.path().string();
  BinarySerializer::Save(r, file);
  BinarySerializer::persistentDataPath.clear();
}

TEST(StoreHeadless, ABubbleUpgradeOnAFreshSave) {
  TempDir data;
  const RunResult r = runStore(data, "at 5 tap BubbleUpgrade\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(saved(data, "cardata")["coins"], 0);
  // The new level is kept in two records, and both must show it: 6.0 in cardata and 6 in
  // storedata.
  EXPECT_EQ(saved(data, "cardata")["BubbleSliderUpgradeValue"], 6.0);
  EXPECT_EQ(saved(data, "storedata")["BubbleSliderValue"], 6);
  EXPECT_EQ(saved(data, "storedata")["BubbleUpgradePrice"], 1200);
}

TEST(StoreHeadless, TheThirdVehicleBoughtAndChosen) {
  TempDir data;
  CarIndexData rich;
  // Enough for the purchase, which costs 1200 and so leaves 98800. The two scroll taps bring the
  // choice to index 2, the third vehicle.
  rich.coins = 100000;
  put(data, rich, "cardata");
  const RunResult r = runStore(data,
                               "at 5 tap CarButton\nat 8 tap RightScroll\nat 11 tap RightScroll\n"
                               "at 14 tap BuyCarButton\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto cars = saved(data, "playerdata");
  EXPECT_EQ(cars["Selected"], 2);
  EXPECT_EQ(cars["Select"][2], true);
  EXPECT_EQ(cars["Select"][1], false);
  EXPECT_EQ(saved(data, "cardata")["CarIndex"], 2);
  EXPECT_EQ(saved(data, "cardata")["coins"], 100000 - 1200);
}

TEST(StoreHeadless, ASwipeLeftOnTheCharactersThenBuyChoosesTheSecond) {
  TempDir data;
  // The pointer goes from x 700 to 670 in two steps with y unchanged, a drag of 30 to the left,
  // and is released before the buy tap.
  const RunResult r = runStore(data,
                               "at 5 tap PlayerButton\nat 8 pointer down 700 500\nat 9 pointer move 685 500\n"
                               "at 10 pointer move 670 500\nat 11 pointer up\nat 14 tap BuyCarButton\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(saved(data, "playercanvasdata")["Selected"], 1);
  EXPECT_EQ(saved(data, "cardata")["PlayerIndex"], 1);
}

TEST(StoreHeadless, AVehicleRecordWhoseChoiceIsPastTheListOpens) {
  TempDir data;
  PlayerData odd;
  // An index beyond the end of the list. The store must still open, and buying without scrolling
  // must store 0 in both records.
  odd.Selected = 20;
  put(data, odd, "playerdata");
  const RunResult r = runStore(data, "at 5 tap CarButton\nat 8 tap BuyCarButton\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(saved(data, "playerdata")["Selected"], 0);
  EXPECT_EQ(saved(data, "cardata")["CarIndex"], 0);
}

}  // namespace
