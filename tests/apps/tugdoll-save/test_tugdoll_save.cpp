// The save-file tool, run as a program: dump, write and path, and the errors it gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/persistence/record_codec.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Each test starts the save tool as a separate process through run(), which feeds it a file as
// standard input and hands back its exit status and the text it printed. The three stream files
// sit in the test's own folder and are overwritten by the next run, so a Result holds copies of
// their contents. Expected values come from the manifest beside the reference files, from the
// codec's own encoding of those files, or from literal text in case tables. Successful runs must
// exit with 0, and refused input must exit with 1, print nothing on standard output and give a
// single line of error.
struct Result {
  int status;
  std::string out, err;
};

class ToolTest : public ::testing::Test {
 protected:
  // Reads in binary, so zero bytes and line ends survive. A file that cannot be opened reads as an
  // empty string, not as an error.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Runs the tool with `args`, `input` on its standard input and `env` added to its environment.
  Result run(const std::vector<std::string>& args, const std::string& input = "",
             const std::vector<std::string>& env = {}) {
    // Input and output go through files, not pipes: a full pipe would block one side while the
    // other waits, and one test sends 2 MiB that the tool need not read to the end.
    dir_.write("stdin", input);
    pid_t pid = fork();
    if (pid == 0) {
      int in = open((dir_ / "stdin").c_str(), O_RDONLY);
      int out = open((dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open((dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      // putenv keeps the pointer it is given, which holds here because the child's copy of `env`
      // lives until execv. An entry such as "HOME=/x" replaces the inherited one, and "NAME="
      // leaves the variable set but empty.
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> argv{const_cast<char*>(TUGDOLL_SAVE_TOOL)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and stream flushing inherited
      // from the test program, and 127 differs from the 0 and 1 that the tests expect of the tool.
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool ended by a signal gives -1, so a crash cannot pass for a refusal with status 1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dir_.read("stdout"), dir_.read("stderr")};
  }

  static fs::path fixture(const std::string& name) { return fs::path(TUGDOLL_FIXTURES_DIR) / "nrbf" / name; }

  // GoogleTest builds a new fixture object for each test, so no files carry over from one test to
  // another.
  testsupport::TempDir dir_{"save-test"};
};

TEST_F(ToolTest, DumpPrintsEveryReferenceFileAsItsManifestSays) {
  std::ifstream in(fixture("MANIFEST.json"));
  const nlohmann::json manifest = nlohmann::json::parse(in);
  for (const auto& entry : manifest["files"]) {
    SCOPED_TRACE(entry["file"].get<std::string>());
    Result r = run({"dump", fixture(entry["file"]).string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // One newline in all means the whole document is on one line, so line-based programs can read
    // it.
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["class"], entry["class"]);
    nlohmann::json want = nlohmann::json::object();
    for (const auto& m : entry["members"]) {
      // A null array reads as one without entries.
      want[m["name"].get<std::string>()] = m["value"].is_null() ? nlohmann::json::array() : m["value"];
      if (m.contains("bits")) {
        // A single has a second entry with its exact bits. The loop starts at 2 to leave the "0x"
        // prefix alone and lowers the rest, so "0x40A00000" would become "0x40a00000".
        std::string bits = m["bits"];
        for (std::size_t i = 2; i < bits.size(); ++i) bits[i] = static_cast<char>(std::tolower(bits[i]));
        want[m["name"].get<std::string>() + ".bits"] = bits;
      }
    }
    // Comparing whole objects also catches a member that the dump adds or leaves out.
    EXPECT_EQ(doc["members"], want);
  }
  // This looks at the raw text because parsing hides the order of the keys and treats 5 and 5.0 as
  // equal. The bits 0x40a00000 are sign 0, exponent 129 - 127 = 2 and fraction 1.25, so 1.25 * 4 =
  // 5.0.
  EXPECT_NE(
      run({"dump", fixture("cardata-default").string()})
          .out.find("\"BubbleSliderUpgradeValue\":5.0,\"BubbleSliderUpgradeValue.bits\":\"0x40a00000\""),
      std::string::npos);
}

TEST_F(ToolTest, WriteTakesBackWhatDumpPrints) {
  for (const char* name :
       {"cardata-custom", "storedata-custom", "playerdata-custom", "playercanvasdata-default", "playerdata-3",
        "playerdata-0", "playercanvasdata-14"}) {
    SCOPED_TRACE(name);
    Result dumped = run({"dump", fixture(name).string()});
    // The class is taken from the dump, and the dump goes back in unedited, with its "class" and
    // "members" keys.
    const std::string cls = nlohmann::json::parse(dumped.out)["class"];
    const fs::path out = dir_ / name;
    Result written = run({"write", cls, out.string()}, dumped.out);
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(run({"dump", out.string()}).out, dumped.out);

    // Byte for byte what the game writes for the same values.
    std::ifstream fin(fixture(name), std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(fin)), {});
    std::vector<std::byte> bytes(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
    std::vector<std::byte> expected;
    // The expected bytes are the reference file decoded and encoded again by the codec, so the
    // tool's file is held to the codec's writer and not to the reference bytes directly.
    nrbf::write(nrbf::read(bytes, allRecordLayouts()), expected);
    EXPECT_EQ(slurp(out), std::string(reinterpret_cast<const char*>(expected.data()), expected.size()));
  }
}

TEST_F(ToolTest, WriteTakesMembersAloneAndTheBitsOfASingle) {
  // An unfinished object: it ends in a comma, and each case adds its own text for the single and
  // the closing brace. The two extreme values are the lowest and highest Int32.
  const std::string members =
      R"({"CarIndex":1,"coins":-2147483648,"BubbleUpgradeValue":5,"CursorUpgradeValue":10,"PlayerIndex":0,)"
      R"("HowManyCarsLeft":10,"HowManyBubblesLeft":10,"CursorSliderUpgradeValue":8,"LevelIndex":2147483647,)";
  const fs::path out = dir_ / "cardata";
  struct Case {
    std::string single;
    std::string shown;
  };
  // Each pair is what goes in and what the dump must then contain. Bits alone are enough, and they
  // keep a NaN's payload: 0x7fc00123 comes back unchanged. A whole 7 is shown as 7.0, and
  // 0x00000001, the smallest positive single (about 1.4e-45), is shown as 1e-45.
  const std::vector<Case> cases = {
      {R"("BubbleSliderUpgradeValue":0.1)",
       R"("BubbleSliderUpgradeValue":0.1,"BubbleSliderUpgradeValue.bits":"0x3dcccccd")"},
      {R"("BubbleSliderUpgradeValue.bits":"0x7fc00123")",
       R"("BubbleSliderUpgradeValue":"NaN","BubbleSliderUpgradeValue.bits":"0x7fc00123")"},
      {R"("BubbleSliderUpgradeValue":"NaN","BubbleSliderUpgradeValue.bits":"0xffc00001")",
       R"("BubbleSliderUpgradeValue.bits":"0xffc00001")"},
      {R"("BubbleSliderUpgradeValue":-0.0)",
       R"("BubbleSliderUpgradeValue":-0.0,"BubbleSliderUpgradeValue.bits":"0x80000000")"},
      {R"("BubbleSliderUpgradeValue":7)", R"("BubbleSliderUpgradeValue":7.0,)"},
      {R"("BubbleSliderUpgradeValue":"-Infinity")",
       R"("BubbleSliderUpgradeValue":"-Infinity","BubbleSliderUpgradeValue.bits":"0xff800000")"},
      {R"("BubbleSliderUpgradeValue":1e-45,"BubbleSliderUpgradeValue.bits":"0x00000001")",
       R"("BubbleSliderUpgradeValue":1e-45,)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.single);
    Result w = run({"write", "CarIndexData", out.string()}, members + c.single + "}");
    ASSERT_EQ(w.status, 0) << w.err;
    Result d = run({"dump", out.string()});
    EXPECT_NE(d.out.find(c.shown), std::string::npos) << d.out;
    EXPECT_NE(d.out.find(R"("coins":-2147483648)"), std::string::npos) << d.out;
  }
}

TEST_F(ToolTest, WriteRefusesBadInputWithOneLineAndWritesNothing) {
  const fs::path out = dir_ / "storedata";
  // A valid save already stands at the target, so the test can tell a refused write that leaves it
  // alone from one that empties or replaces it.
  fs::copy_file(fixture("storedata-default"), out);
  const std::string before = slurp(out);
  // Four whole-number members ending in a comma. A case adds the two booleans, or leaves one out
  // to get the missing-member error.
  const std::string ok =
      R"("BubbleUpgradePrice":1,"CursorUpgradePrice":2,"BubbleSliderValue":3,"CursorSliderValue":4,)";
  struct Case {
    std::string cls, input, message;
  };
  // Messages are fragments of the expected line. A wrong value is reported even when other members
  // are missing too, as with the lone "BubbleUpgradePrice". The numbers sit just past a limit:
  // 2147483648 is one above the largest Int32, 0x40a00001 is the next single after 5.0, and 1e39
  // exceeds the largest single, about 3.4e38. Minus zero against 0x00000000 must disagree although
  // the two compare equal as numbers. The 2 << 20 brackets are 2097152 bytes, twice the limit.
  const std::vector<Case> cases = {
      {"StoreManagerData", "{" + ok + R"("CursorUpdraded":true})",
       "missing members of StoreManagerData: BubbleUpdraded"},
      {"StoreManagerData", "{" + ok + R"("CursorUpdraded":true,"BubbleUpdraded":false,"Extra":1})",
       R"(unknown member "Extra")"},
      {"StoreManagerData", "{" + ok + R"("CursorUpdraded":1,"BubbleUpdraded":false})",
       R"(member "CursorUpdraded": expected true or false, found 1)"},
      {"StoreManagerData", R"({"BubbleUpgradePrice":"1"})",
       R"(member "BubbleUpgradePrice": expected a whole number (Int32), found "1")"},
      {"StoreManagerData", R"({"BubbleUpgradePrice":2147483648})", "out of the range of an Int32"},
      {"StoreManagerData", R"({"BubbleUpgradePrice":1.5})", "expected a whole number"},
      {"StoreManagerData", R"({"class":"PlayerData","members":{}})",
       R"(the object is of class "PlayerData", not StoreManagerData)"},
      {"StoreManagerData", R"({"members":{},"extra":0})", R"(unknown key "extra")"},
      {"StoreManagerData", "[1]", "expected a JSON object, found array"},
      {"StoreManagerData", "{\"BubbleUpgradePrice\":", "standard input: [json.exception.parse_error"},
      {"PlayerData", R"({"Selected":0,"Select":{"0":true}})",
       R"(member "Select": expected an array of booleans, found {"0":true})"},
      {"PlayerData", R"({"Selected":0,"Select":[1,0,0,0,0,0,0,0]})",
       R"(member "Select": entry 0 is 1, not true or false)"},
      {"CarIndexData", R"({"BubbleSliderUpgradeValue":5.0,"BubbleSliderUpgradeValue.bits":"0x40a00001"})",
       R"(member "BubbleSliderUpgradeValue": the number 5.0 disagrees with BubbleSliderUpgradeValue.bits 0x40a00001)"},
      {"CarIndexData", R"({"BubbleSliderUpgradeValue":-0.0,"BubbleSliderUpgradeValue.bits":"0x00000000"})",
       "disagrees"},
      {"CarIndexData", R"({"BubbleSliderUpgradeValue.bits":"40a00000"})",
       R"(expected "0x" + 8 hex digits, found "40a00000")"},
      {"CarIndexData", R"({"BubbleSliderUpgradeValue":1e39})", "out of the range of a Single"},
      {"CarIndexData", R"({"BubbleSliderUpgradeValue":"five"})",
       R"(expected a number, "NaN", "Infinity" or "-Infinity", found "five")"},
      {"CarIndexData", std::string(2 << 20, '['), "standard input: more than the 1048576 bytes allowed"},
      {"Store", "{}",
       R"(unknown class "Store"; expected one of CarIndexData, StoreManagerData, PlayerData, PlayerCanvasData)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Result r = run({"write", c.cls, out.string()}, c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.err.rfind("tugdoll-save: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(slurp(out), before);
    // Besides the untouched save, no temporary file may remain next to it.
    EXPECT_FALSE(fs::exists(dir_ / "storedata.tmp"));
  }
}

TEST_F(ToolTest, DumpAndTheArgumentsRefuseBadInputWithOneLine) {
  // The cut leaves bytes 0 to 99. The name's length takes the one byte at 94, so bytes 95 to 99
  // remain, which are the 5 in the expected message.
  dir_.write("cut", slurp(fixture("cardata-default")).substr(0, 100));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The paths and arguments here fail before any dump is printed. /dev/zero has no end, so it must
  // be refused by its kind; reading it to the end would never finish.
  const std::vector<Case> cases = {
      {{"dump", (dir_ / "missing").string()}, (dir_ / "missing").string() + ": no such file"},
      {{"dump", (dir_ / "cut").string()},
       (dir_ / "cut").string() + ": at byte 94: a class name claims 12 bytes, but only 5 are left"},
      {{"dump", fixture("MANIFEST.json").string()}, "at byte 0: expected the stream header (record type 0)"},
      {{"dump", dir_.path().string()},
       "cannot read " + dir_.path().string() + ": it is a directory, not a regular file"},
      {{"dump", "/dev/zero"}, "cannot read /dev/zero: it is a character device, not a regular file"},
      {{}, "A subcommand is required"},
      {{"dump"}, "FILE is required"},
      {{"write", "CarIndexData"}, "FILE is required"},
      {{"path", "--data"}, "--data"},
      {{"dump", "a", "b"}, "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Result r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // Asking for help is not an error, unlike the empty argument list above.
  EXPECT_EQ(run({"--help"}).status, 0);
}

TEST_F(ToolTest, PathIsTheGamesDataFolderPlusGameData) {
  // The trailing slash must not show up as a double separator in the printed path. A folder given
  // this way gets only "GameData" added, without the "tugdoll" level used below.
  Result r = run({"path", "--data-dir", (dir_ / "data/").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, (dir_ / "data" / "GameData").string() + "\n");
  r = run({"path"}, "", {"XDG_DATA_HOME=" + (dir_ / "xdg").string()});
  EXPECT_EQ(r.out, (dir_ / "xdg" / "tugdoll" / "GameData").string() + "\n");
  // An empty XDG_DATA_HOME counts as unset, so the path falls back to .local/share under HOME.
  r = run({"path"}, "", {"XDG_DATA_HOME=", "HOME=/home/player"});
  EXPECT_EQ(r.out, "/home/player/.local/share/tugdoll/GameData\n");
  EXPECT_FALSE(fs::exists(dir_ / "xdg")) << "path must not create the folder";
}

}  // namespace
