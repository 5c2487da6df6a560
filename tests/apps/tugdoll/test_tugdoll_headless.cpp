// The game program driven from outside, as tools and later checks drive it: exit codes, the one-line
// refusals, the trace, scenes by index and name, the data folder, and the same output for the same
// arguments.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using apptest::RunResult;

// The tests start the built binary itself, and kFixture is the small content folder they hand to
// --content. A run without --content plays the shipped game instead, so expected objects and coin
// totals depend on which of the two a test picks.
const std::string kApp = TUGDOLL_APP;
const std::string kFixture = std::string(TUGDOLL_FIXTURES_DIR) + "/app";

using testsupport::TempDir;

// The list is taken by value, so the insertion at its front leaves the caller's copy alone:
// {"--frames", "100"} becomes --headless --data-dir DIR --frames 100. Asking for a TempDir keeps a
// run's saves in a folder of its own.
RunResult headless(std::vector<std::string> args, const TempDir& data) {
  args.insert(args.begin(), {"--headless", "--data-dir", data.path().string()});
  return apptest::runProgram(kApp, args);
}

// Here `part` may be any piece of the single error line, while the "tugdoll: " prefix has to stand
// at position 0. The size is asserted first because lines[0] would not exist on an empty error
// output; a failed assertion leaves only this helper and the calling test goes on.
void expectOneLineError(const RunResult& r, const std::string& part) {
  EXPECT_NE(r.code, 0);
  EXPECT_FALSE(r.timedOut);
  const auto lines = r.errLines();
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_EQ(lines[0].rfind("tugdoll: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
}

TEST(TugdollHeadless, TheShippedGameRunsAHundredFramesQuietly) {
  TempDir data;
  const RunResult r = headless({"--frames", "100"}, data);
  // Without --content this is the shipped game. Both streams are compared with the empty string,
  // so even a harmless log line in a hundred frames fails the test.
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(TugdollHeadless, TracesEveryFrameAndLoadsTheSceneAfterTheFirstFrame) {
  TempDir data;
  // The build index and the name lead to the same level, so one set of expectations serves both
  // forms of --scene.
  for (const char* scene : {"3", "Level 1"}) {
    SCOPED_TRACE(scene);
    const RunResult r = headless({"--content", kFixture, "--frames", "4", "--dt", "0.25", "--scene", scene,
                                  "--trace", "Box,Main Camera,GameData"},
                                 data);
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream in(r.out);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    // The trace is one JSON object per line and per frame. This has to be an assertion, since the
    // checks below index up to lines[3].
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["frame"], 1);
    EXPECT_EQ(lines[3]["frame"], 4);
    // Four frames of 0.25 s make exactly 1.0 in binary floating point, so plain equality is enough
    // here.
    EXPECT_EQ(lines[3]["time"], 1.0);  // --dt holds for every frame
    // Frame 1 ran the menu; its end loaded the level, so the menu's camera is gone and the saver stays.
    EXPECT_EQ(lines[0]["scene"], 3);
    // The second line is the first one for a full frame in the level. The expected order differs
    // from the order of the names given to --trace, so a change that sorts by the argument would
    // fail here.
    std::vector<std::string> names;
    for (const auto& o : lines[1]["objects"]) names.push_back(o["path"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Main Camera", "Box", "GameData"}));
    // The box stands where the scene put it until the level's first physics step, then falls.
    EXPECT_EQ(lines[0]["objects"][1]["pos"], nlohmann::json::parse("[0,3,0]"));
    // The box began at height 3, so it must have dropped more than half a unit by frame 4. The
    // loose bound leaves the exact height to the physics.
    EXPECT_LT(lines[3]["objects"][1]["pos"][1].get<double>(), 2.5);
  }
  // The counterpart without --scene: the run stays in the start scene at index 0, and no line may
  // mention scene 3.
  const RunResult menu = headless({"--content", kFixture, "--frames", "2", "--trace", "GameData"}, data);
  ASSERT_EQ(menu.code, 0) << menu.err;
  EXPECT_NE(menu.out.find(R"("scene":0)"), std::string::npos);
  EXPECT_EQ(menu.out.find(R"("scene":3)"), std::string::npos);
}

TEST(TugdollHeadless, TheSameArgumentsGiveTheSameOutputByteForByte) {
  TempDir dir;
  // The script mixes a drag, a key and a touch, so that the different kinds of input take part in
  // the comparison. Its last command is at frame 31, well before the run's 90 frames are over.
  dir.write("drag.txt",
            "# press, drag, let go\n"
            "at 2 pointer down 960 540\n"
            "at 3 pointer move 1200 400\n"
            "at 20 pointer up\n"
            "at 25 key 27\n"
            "at 30 touch began 0 100 100\n"
            "at 31 touch ended 0 100 100\n");
  const std::string input = (dir / "drag.txt").string();
  // Two data folders, because a second run in the first one's folder would start from the saves
  // left there and could rightly print something else.
  TempDir a, b;
  const std::vector<std::string> args = {"--content", kFixture, "--scene", "Level 1",
                                         "--frames",  "90",     "--seed",  "7",
                                         "--input",   input,    "--trace", "Box,Main Camera,GameData"};
  const RunResult first = headless(args, a), second = headless(args, b);
  ASSERT_EQ(first.code, 0) << first.err;
  ASSERT_EQ(second.code, 0) << second.err;
  // Counting the lines first keeps the comparison below from passing on two outputs that are
  // equally empty or cut short.
  EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 90);
  EXPECT_EQ(first.out, second.out);
}

TEST(TugdollHeadless, WhatASaveLogsIsTracedInTheFrameThatMadeIt) {
  // Saves are written beside the game; a headless run still traces their lines at a fixed frame.
  std::vector<std::string> outs;
  for (int run = 0; run < 2; ++run) {
    TempDir data;
    // A directory is put where the save wants its temporary file, which forces the save to log
    // something. The inner folder makes it non-empty and shows later that the contents were moved
    // along and not deleted.
    fs::create_directories(data.path() / "GameData" / "cardata.tmp" / "inner");
    const RunResult r = headless({"--content", kFixture, "--frames", "3", "--trace", "GameData"}, data);
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream in(r.out);
    std::string first;
    std::getline(in, first);
    // Only the first line is parsed: the message must already be in frame 1, and be the only one
    // there. A log written a frame late would leave this array empty.
    const nlohmann::json log = nlohmann::json::parse(first)["log"];
    ASSERT_EQ(log.size(), 1u) << first;
    EXPECT_NE(log[0].get<std::string>().find("which was a directory in the way of saving"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(data.path() / "GameData" / "cardata.tmp.corrupt-1" / "inner"));
    // The folder's name differs from run to run; the rest may not.
    std::string out = r.out;
    // Each pass replaces one occurrence of the folder's path and searches again from the start.
    // The loop ends because the replacement "DATA" does not contain the path it stands for.
    for (std::size_t at; (at = out.find(data.path().string())) != std::string::npos;)
      out.replace(at, data.path().string().size(), "DATA");
    outs.push_back(out);
  }
  EXPECT_EQ(outs[0], outs[1]);
}

TEST(TugdollHeadless, TheDataFolderReceivesTheSaves) {
  TempDir data;
  const RunResult r = headless({"--content", kFixture, "--frames", "3"}, data);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(data / "GameData" / "cardata"));
}

TEST(TugdollHeadless, TerminateAndInterruptEndTheGameAsItsQuitDoesWithTheQuitSave) {
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir data;
    const fs::path save = data / "GameData" / "cardata";
    // At a nanosecond a frame the game's saves every second never come round again: after the first
    // one, only the quit writes the file.
    apptest::Running game(kApp, {"--headless", "--data-dir", data.path().string(), "--frames",
                                 "1000000000000", "--dt", "1e-9"});
    // The wait ends at the first save, at an early exit of the game or after 60 seconds, whichever
    // comes first. The two assertions after the loop then tell these cases apart.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(save) && !game.ended() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(save)) << "the game never saved at its start";
    ASSERT_FALSE(game.ended());
    // With the first save removed, a file found after the signal can only come from the quit. The
    // removal must come before the signal, or it could delete the very save the test is looking
    // for.
    fs::remove(save);

    // The trillion frames asked for would not run out in time, so a game that ignored the signal
    // would reach the limit of the wait and be reported as timed out.
    game.signal(sig);
    const RunResult r = game.wait(20);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(fs::exists(save)) << "the quit did not save";
    // The file's existence alone would also hold for an empty or half-written save, so the save
    // tool has to read it and show a known member.
    const RunResult dump = apptest::runProgram(TUGDOLL_SAVE_TOOL, {"dump", save.string()});
    EXPECT_EQ(dump.code, 0) << dump.err;
    EXPECT_NE(dump.out.find("CarIndexData"), std::string::npos) << dump.out;
  }
}

TEST(TugdollHeadless, TheMenusQuitButtonEndsTheRunAfterItsFrameWithTheQuitSave) {
  TempDir data;
  const fs::path script = data / "input.txt";
  // At 1/60 s a frame, all of it well inside the second before the next periodic save: a bubble refill,
  // then the back key and the quit button of the panel it opens (screen pixels of the shipped menu).
  std::ofstream(script) << "at 3 pointer down 1770 130\nat 4 pointer up\n"
                           "at 8 pointer down 1080 720\nat 9 pointer up\n"
                           "at 12 key 27\n"
                           "at 14 pointer down 770 650\nat 15 pointer up\n";
  const RunResult r = headless({"--frames", "600", "--input", script.string(), "--trace", "QuitPanel"}, data);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::istringstream in(r.out);
  std::vector<nlohmann::json> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
  // Of the 600 frames asked for only 15 may run: the pointer goes up on the quit button at frame
  // 15, and that frame is still completed and traced. This count also guards the indices below.
  ASSERT_EQ(lines.size(), 15u) << "the run did not end with the frame of the quit";
  // Index i holds frame i + 1, so this is frame 11, just before the back key of frame 12. Index 12
  // below is frame 13, the one after the key, when the panel has to be listed.
  EXPECT_TRUE(lines[10]["objects"].empty());
  EXPECT_EQ(lines[12]["objects"].size(), 1u) << "the back key did not show the quit panel";
  EXPECT_EQ(lines[14]["log"], nlohmann::json::parse(R"(["quitting!"])"));
  const RunResult dump =
      apptest::runProgram(TUGDOLL_SAVE_TOOL, {"dump", (data / "GameData" / "cardata").string()});
  ASSERT_EQ(dump.code, 0) << dump.err;
  const nlohmann::json saved = nlohmann::json::parse(dump.out)["members"];
  // An untouched game holds 1000 coins, as the unpaid cases of the advert test show, so 800 means
  // the refill took 200. Fifteen frames at 1/60 s are a quarter of a second, too early for the
  // periodic save, so these values reached the file through the quit.
  EXPECT_EQ(saved["coins"], 800);
  EXPECT_EQ(saved["HowManyBubblesLeft"], 11);
}

TEST(TugdollHeadless, TheAdvertsFlagDecidesWhatATapOnTheCoinAdvertPays) {
  struct Case {
    const char* mode;
    int coins;
    const char* logged;  // a line of the frame after the tap
  } cases[] = {
      {"watch", 2000, "Advert request: unit tugdoll-rewarded-coins-v1, extras npa=1"},
      {"close", 1000, "Advert request: unit tugdoll-rewarded-coins-v1, extras npa=1"},
      {"fail", 1000, "Ad failed to load: no advert to fill tugdoll-rewarded-coins-v1 (--adverts fail)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TempDir data;
    const fs::path script = data / "input.txt";
    // The tap names the button instead of giving pixels, so this script does not depend on where
    // the menu places it.
    std::ofstream(script) << "at 10 tap CoinAdButton\n";
    const RunResult r = headless(
        {"--frames", "30", "--adverts", c.mode, "--input", script.string(), "--trace", "CoinAdButton"}, data);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(c.logged), std::string::npos) << r.out;
    // The coins are read back from the save file rather than from the trace, so the test also
    // shows that the reward was stored. The run is only 30 frames long, half a second at the
    // default frame time.
    const RunResult dump =
        apptest::runProgram(TUGDOLL_SAVE_TOOL, {"dump", (data / "GameData" / "cardata").string()});
    ASSERT_EQ(dump.code, 0) << dump.err;
    EXPECT_EQ(nlohmann::json::parse(dump.out)["members"]["coins"], c.coins);
  }
  // The temporary folder lives until the end of the whole statement, so it still exists while the
  // program runs.
  expectOneLineError(headless({"--adverts", "maybe"}, TempDir()),
                     "--adverts maybe: expects watch, close or fail");
  expectOneLineError(apptest::runProgram(kApp, {"--adverts", "watch"}), "--adverts: needs --headless");
}

TEST(TugdollHeadless, BadArgumentsAreRefusedWithOneLine) {
  // The rows of the table share one data folder. The second folder holds plain.txt, an ordinary
  // file used where a folder is expected.
  TempDir data, dir;
  dir.write("plain.txt", "x");
  const std::string notDir = (dir / "plain.txt").string();
  struct Case {
    std::vector<std::string> args;
    const char* part;
  } cases[] = {
      {{"--frames", "abc"}, "--frames abc: expects a whole number of frames"},
      {{"--frames", "-1"}, "--frames -1: expects a whole number of frames"},
      {{"--frames"}, "--frames"},
      {{"--dt", "0"}, "--dt 0: expects a frame time in seconds"},
      {{"--dt", "fast"}, "--dt fast: expects a frame time in seconds"},
      {{"--dt", "nan"}, "--dt nan: expects a frame time in seconds"},
      {{"--dt", "1/0"}, "--dt 1/0: expects a frame time in seconds"},
      {{"--dt", "1/2"}, "--dt 1/2: expects a frame time in seconds, above 0 and at most 1/3"},
      {{"--dt", "1/60/2"}, "--dt 1/60/2: expects a frame time in seconds"},
      {{"--dt", "0.5"}, "--dt 0.5: expects a frame time in seconds, above 0 and at most 1/3"},
      {{"--dt", "1/0"}, "--dt 1/0: expects a frame time in seconds"},
      {{"--dt", "1/2"}, "--dt 1/2: expects a frame time in seconds, above 0 and at most 1/3"},
      {{"--dt", "1/60/2"}, "--dt 1/60/2: expects a frame time in seconds"},
      {{"--record", "x.input"}, "--record: needs the window, not --headless"},
      {{"--seed", "-5"}, "--seed -5: expects a whole number"},
      {{"--screen", "1920"}, "--screen 1920: expects WIDTHxHEIGHT"},
      {{"--screen", "0x0"}, "--screen 0x0: each side must be between 16 and 16384 pixels"},
      {{"--trace", "Box,,Torso"}, "--trace Box,,Torso: expects object names separated by commas"},
      {{"--scene", "99"}, "--scene 99: content/build.json has no scene at build index 99"},
      {{"--scene", "Level 9"}, "--scene Level 9: content/build.json has no scene named \"Level 9\""},
      {{"--input", "no/such/file.txt"}, "no/such/file.txt: cannot open the input file"},
      {{"--input", "/dev/zero"}, "/dev/zero: it is a character device, not a regular file"},
      {{"--content", "no/such/folder"}, "no content folder at no/such/folder"},
      {{"--data-dir", notDir}, "is not a folder"},
      {{"--bogus"}, "--bogus"},
      {{"--screenshot", "x.png"}, "--screenshot: there is no window with --headless"},
      {{"--check-content"}, "--check-content: runs no game, so it takes no --headless"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    // The fixture comes first and the row's own arguments last. A row with its own --content or
    // --data-dir therefore gives that option twice, and the expected message is about the later
    // value.
    std::vector<std::string> args = {"--content", kFixture};
    args.insert(args.end(), c.args.begin(), c.args.end());
    expectOneLineError(headless(args, data), c.part);
  }
  // Window-only and headless-only arguments in the wrong mode.
  expectOneLineError(apptest::runProgram(kApp, {"--input", "x.txt"}), "--input: needs --headless");
  // The helper would add --headless by itself, so the checks for the other mode start the program
  // directly.
  expectOneLineError(apptest::runProgram(kApp, {"--trace", "Box"}), "--trace: needs --headless or --record");
  // A recording must run as its replay will.
  expectOneLineError(apptest::runProgram(kApp, {"--record", "x.input", "--dt", "0.02"}),
                     "--record: runs at 1/60 s per frame, as the replay does; leave out --dt");
  expectOneLineError(apptest::runProgram(kApp, {"--record", "x.input", "--seed", "5"}),
                     "--record: the recorded run uses the default seed; leave out --seed");
  expectOneLineError(apptest::runProgram(kApp, {"--record", "no/such/folder/x.input"}),
                     "--record no/such/folder/x.input: cannot write the file");
}

// "--dt 1/60" is the default frame time written as the fraction it is.
TEST(TugdollHeadless, AFractionalFrameTimeIsTheDefaultOne) {
  TempDir data;
  const RunResult plain = headless({"--content", kFixture, "--frames", "3", "--trace", "Box"}, data);
  TempDir data2;
  const RunResult fraction =
      headless({"--content", kFixture, "--frames", "3", "--dt", "1/60", "--trace", "Box"}, data2);
  ASSERT_EQ(plain.code, 0) << plain.err;
  ASSERT_EQ(fraction.code, 0) << fraction.err;
  // The trace carries the time as well as the positions, so equal output means that 1/60 was read
  // as the same frame time the program uses by default. A rounded decimal would not have to match.
  EXPECT_EQ(fraction.out, plain.out);
}

TEST(TugdollHeadless, ABadInputLineNamesTheFileAndTheLine) {
  TempDir data, dir;
  dir.write("bad.txt", "# fine\nat 1 pointer down 1 2\nat 2 pointer jump 3 4\n");
  const std::string input = (dir / "bad.txt").string();
  const RunResult r = headless({"--content", kFixture, "--input", input}, data);
  expectOneLineError(r, input + ":3: unknown pointer action 'jump' (down, move or up)");
  // A bad input script ends with 2, while content that cannot be loaded ends with 1, as the next
  // test checks. Scripts that start the game can tell the two apart by these codes.
  EXPECT_EQ(r.code, 2);
}

TEST(TugdollHeadless, BadContentEndsTheRunWithOneLine) {
  TempDir data;
  // The scene given by --scene is loaded at the end of the first frame, so the start scene still
  // runs once. That is why the message begins with "frame 1" and why one trace line is written in
  // spite of the failure.
  const RunResult broken = headless({"--content", kFixture, "--scene", "Broken", "--trace", "Oops"}, data);
  expectOneLineError(
      broken,
      "frame 1: content/scenes/broken.json: object 'Oops': unknown component class 'NoSuchBehaviour'");
  EXPECT_EQ(broken.code, 1);
  EXPECT_EQ(std::count(broken.out.begin(), broken.out.end(), '\n'), 1);  // the trace of the failing frame

  // This content folder lists nothing at index 0, so there is no scene to begin with. The exit
  // code is the same 1 as for a scene that fails later.
  const RunResult noStart =
      headless({"--content", std::string(TUGDOLL_FIXTURES_DIR) + "/app_without_start"}, data);
  expectOneLineError(noStart, "content/build.json: no scene at build index 0");
  EXPECT_EQ(noStart.code, 1);
}

TEST(TugdollHeadless, HelpListsTheOptionsWithWhatTheyTakeAndTheirDefaultsApart) {
  const RunResult r = apptest::runProgram(kApp, {"--help"});
  EXPECT_EQ(r.code, 0);
  for (const char* o : {"--headless", "--check-content", "--scene INDEX|NAME", "--frames N", "--dt SECONDS",
                        "--seed N", "--screen WxH", "--window WxH", "--data-dir DIR", "--input FILE",
                        "--trace NAME[,NAME...]", "--content DIR", "--font FILE", "--record FILE",
                        "[default: 1920x1080]", "[default: 1280x720]", "laid out", "window's size"})
    EXPECT_NE(r.out.find(o), std::string::npos) << o;
  // The option is known to the program, which refuses it together with --headless in the table
  // above, but the help is not to list it.
  EXPECT_EQ(r.out.find("--screenshot"), std::string::npos);
  EXPECT_EQ(r.out.find("TEXT"), std::string::npos);
  EXPECT_EQ(r.out.find("DIR="), std::string::npos);  // a default glued to its option
}

}  // namespace

namespace {

// The program copied into a folder laid out as `layout` says: "beside" puts the content next to it,
// "installed" under the prefix's share folder, "none" leaves it to the source tree's.
struct Layout {
  const char* name;
  const char* contentFolder;  // relative to the copy's prefix; empty for none
};

TEST(TugdollHeadless, FindsItsContentBesideItselfThenInstalledThenInTheSourceTree) {
  const Layout layouts[] = {
      {"beside", "bin/content"},
      {"installed", "share/tugdoll/content"},
      {"none", ""},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    TempDir prefix{"prefix"}, data;
    fs::create_directories(prefix / "bin");
    // The file is really copied, so that a search starting from the program's own place begins in
    // this prefix and not in the build folder.
    fs::copy_file(kApp, prefix / "bin/tugdoll");
    // The pointer is dereferenced to test for an empty string: its first character is then '\0',
    // which counts as false and selects the source tree's folder.
    const fs::path content = *l.contentFolder ? prefix / l.contentFolder : fs::path(TUGDOLL_CONTENT_DIR);
    if (*l.contentFolder) {
      // fs::copy would create only the last folder of the target path, so the ones above it, such
      // as share/tugdoll, have to exist beforehand.
      fs::create_directories(content);
      fs::copy(kFixture, content, fs::copy_options::recursive);
    }
    // The help prints the content folder as the default of its option, which shows what the copy
    // found without running a game. The path is normalised because the comparison is made on text.
    const RunResult help = apptest::runProgram((prefix / "bin/tugdoll").string(), {"--help"});
    EXPECT_NE(help.out.find("[default: " + content.lexically_normal().string() + "]"), std::string::npos)
        << help.out;
    // The shipped menu has a MenuManager; the fixture's small menu has not.
    const RunResult r = apptest::runProgram(
        (prefix / "bin/tugdoll").string(),
        {"--headless", "--frames", "2", "--trace", "MenuManager", "--data-dir", data.path().string()});
    EXPECT_EQ(r.code, 0) << r.err;
    // Two booleans are compared: MenuManager must be traced exactly when no content was copied,
    // which means the shipped menu was loaded. This checks the content really used, where the help
    // only names the folder.
    EXPECT_EQ(r.out.find("\"path\":\"MenuManager\"") != std::string::npos, *l.contentFolder == '\0') << r.out;
  }
}

TEST(TugdollHeadless, BothProgramsSayTheirVersion) {
  const RunResult game = apptest::runProgram(kApp, {"--version"});
  EXPECT_EQ(game.code, 0);
  EXPECT_EQ(game.out.rfind("tugdoll ", 0), 0u) << game.out;
  const RunResult save = apptest::runProgram(TUGDOLL_SAVE_TOOL, {"--version"});
  EXPECT_EQ(save.code, 0);
  // The first seven characters are "tugdoll", so "tugdoll 1.0" would leave " 1.0" and the save
  // tool would have to print "tugdoll-save 1.0". The two programs thus cannot drift to different
  // versions.
  EXPECT_EQ(save.out, "tugdoll-save" + game.out.substr(7));
}

}  // namespace
