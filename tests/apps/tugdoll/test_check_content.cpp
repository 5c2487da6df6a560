// tugdoll --check-content on copies of the shipped content with mistakes put in: each mistake is one
// line that names the file, the object and the field, all of them in one run, and the exit code says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A copy of the shipped content in a folder of its own.
class ContentCopy {
 public:
  // The copy is recursive and made anew for each object, so edits never reach the shipped content.
  // root_ is a member and so already exists when this body calls dir().
  ContentCopy() { fs::copy(TUGDOLL_CONTENT_DIR, dir(), fs::copy_options::recursive); }
  std::string dir() const { return (root_.path() / "content").string(); }
  /// Replaces the first `from` in the content file `file`; fails the test when it is not there.
  void replace(const std::string& file, const std::string& from, const std::string& to) const {
    const fs::path p = fs::path(dir()) / file;
    std::string text = apptest::readAll(p);
    const size_t at = text.find(from);
    // ASSERT_NE returns from this function only, which is why it must return void. The calling
    // test goes on with the file unedited but is already marked as failed. Without the check, a
    // text that has changed in the content would leave a case with no mistake in it.
    ASSERT_NE(at, std::string::npos) << file << " has no " << from;
    text.replace(at, from.size(), to);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // program starts.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
  }

 private:
  testsupport::TempDir root_{"app"};
};

// The edited copy and the shipped folder both go through here, so the two runs differ only in
// their content.
apptest::RunResult check(const std::string& content) {
  return apptest::runProgram(TUGDOLL_APP, {"--check-content", "--content", content});
}

// Each case makes its edits in a new copy, runs the check once and compares standard error line by
// line with the expected beginnings. The cases cover direct references, references reached through
// other templates, values of the wrong type, and files that no scene names.
TEST(CheckContent, EveryMistakeIsOneLineNamingTheFileTheObjectAndTheField) {
  struct Edit {
    std::string file, from, to;
  };
  // The array is declared together with its type. `what` only labels a failure, through
  // SCOPED_TRACE.
  struct Case {
    const char* what;
    std::vector<Edit> edits;
    // The order is that of the program's report and not of the edits: one case edits the hills
    // first, yet expects the line for 'Clouds' before the one for 'Hills'.
    std::vector<std::string> lines;  // the start of each line expected, in order
  } cases[] = {
      {"a template misspelt in level 2",
       {{"scenes/level_2.json", R"("template": "goal_tent")", R"("template": "goal_tnet")"}},
       {"content/scenes/level_2.json: object 'GoalTent': field 'template' names a template that cannot be "
        "loaded: content/templates/goal_tnet.json: cannot open the file"}},
      {"two sprites of level 2 and a number, all in one run",
       {{"scenes/level_2.json", "sprites/hills.svg", "sprites/hils.svg"},
        {"scenes/level_2.json", "sprites/clouds.svg", "sprites/cloud.svg"},
        {"scenes/level_2.json", R"("friction": 0.7)", R"("friction": "high")"}},
       {"content/scenes/level_2.json: object 'Clouds': field 'sprite' names an image that cannot be used: "
        "content/sprites/cloud.svg",
        "content/scenes/level_2.json: object 'Hills': field 'sprite' names an image that cannot be used: "
        "content/sprites/hils.svg",
        "content/scenes/level_2.json: object 'StartGround': field 'friction' expects a number"}},
      {"a sprite inside the character, reached through the level controller's field",
       {{"templates/character_0.json", "sprites/character_0_torso.svg", "sprites/character_0_torzo.svg"}},
       {"content/templates/level_controls.json: object 'LevelControls/GameManager': field '_playerPrefab[0]' "
        "names a template that cannot be loaded: content/templates/character_0.json: object "
        "'Character_0/Torso': field 'sprite' names an image that cannot be used: "
        "content/sprites/character_0_torzo.svg"}},
      {"an animation and a sound",
       {{"templates/level_controls.json", R"("controller": "timeout")", R"("controller": "time_out")"},
        {"scenes/main_menu.json", "sounds/click.wav", "sounds/clack.wav"}},
       {"content/scenes/main_menu.json: object 'GameData': field '_click' names a sound that cannot be used: "
        "sounds/clack.wav",
        "content/templates/level_controls.json: object 'LevelControls/HudCanvas/HUD/TimeOutBar': field "
        "'controller' names an animation that cannot be used: content/animations/time_out.json"}},
      // A template both levels place is one line, not one for each level.
      {"a reference inside a shared template",
       {{"templates/level_controls.json", R"("_cusorTimeOutSlider": "HudCanvas/HUD/TimeOutBar")",
         R"("_cusorTimeOutSlider": "HudCanvas/HUD/TimeOut")"}},
       {"content/templates/level_controls.json: object 'LevelControls/GameManager': field "
        "'_cusorTimeOutSlider' refers to 'HudCanvas/HUD/TimeOut', which does not exist"}},
      {"an object the loader refuses, found when the level is instantiated",
       {{"scenes/level_2.json", R"({"name": "Sky",)", R"({"name": "Sky", "colour": 1,)"}},
       {"content/scenes/level_2.json: object 'Sky': unknown key 'colour'"}},
      {"the advert settings, which no scene names",
       {{"ads.json", R"("reviveUnit": "tugdoll-rewarded-revive-v1")",
         R"("reviveUnit": "tugdoll-rewarded-coins-v1")"}},
       {"content/ads.json: the coin and revive units must differ"}},
      {"the desktop advert without its close button",
       {{"templates/advert_showcase.json", R"("name": "Close")", R"("name": "Closer")"}},
       {"content/templates/advert_showcase.json: the advert showcase has no \"Close\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made inside the loop, so the mistakes of one case cannot add lines to the next.
    ContentCopy content;
    // Edits to the same file build on each other, since each one reads the file again. Only the
    // first match changes, so `from` must be specific enough to hit the intended object.
    for (const Edit& e : c.edits) content.replace(e.file, e.from, e.to);
    const apptest::RunResult r = check(content.dir());
    EXPECT_EQ(r.code, 1);
    const auto lines = r.errLines();
    // Equal counts are required before the loop below indexes both lists. This also catches a
    // mistake reported twice, or a follow-on error that no case expects.
    ASSERT_EQ(lines.size(), c.lines.size()) << r.err;
    // Only the beginning has to match, so a line may go on with details such as the reason an
    // image failed to load.
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0u) << lines[i];
    // The count goes to standard output while the mistakes go to standard error. Three lines call
    // for "3 problems" and a single line for "1 problem".
    EXPECT_NE(r.out.find(std::to_string(lines.size()) + (lines.size() == 1 ? " problem" : " problems")),
              std::string::npos)
        << r.out;
  }
}

// Runs on the shipped folder itself, without a copy, because nothing is edited. Success is silent
// on standard error and leaves one line on standard output.
TEST(CheckContent, TheShippedContentPassesWithASummary) {
  const apptest::RunResult r = check(TUGDOLL_CONTENT_DIR);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  EXPECT_NE(r.out.find("no problems"), std::string::npos) << r.out;
}

TEST(CheckContent, ABuildListThatCannotBeReadIsOneLine) {
  ContentCopy content;
  // The old array becomes the value of "x", so the file is still well-formed JSON. What fails is
  // therefore the type of "scenes", a number where a list belongs, and not the parsing.
  content.replace("build.json", R"("scenes": [)", R"("scenes": 3, "x": [)");
  const apptest::RunResult r = check(content.dir());
  EXPECT_EQ(r.code, 1);
  // Compares the whole text with its newline, so no second error may follow from the unusable
  // list.
  EXPECT_EQ(r.err, "content/build.json: expects {\"scenes\": [...]}\n");
}

}  // namespace
