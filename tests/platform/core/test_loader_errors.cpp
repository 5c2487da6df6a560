/*
 * Loads deliberately broken content and compares the text of the errors that come back. The first
 * test gives each table row a fresh folder, loads its scene through a frame and reads the failure
 * kept by the world. The second keeps one folder and one world and rewrites build.json between
 * calls. The two kinds of error travel differently: a bad build list is thrown by loadBuildList()
 * as a ContentError, while a bad scene is recorded in the world and read through failed() and
 * failure().
 */
#include <gtest/gtest.h>

#include "recorder.h"
#include "tests/support/temp_dir.h"

namespace {

// One table row: a label printed when a check fails, the JSON to write, and the full expected
// message. The second test puts build list text into scene, so the field means the broken file of
// either kind.
struct Case {
  const char* what;
  const char* scene;
  const char* message;
};

}  // namespace

// Messages are matched whole, so new wording in the loader needs the same change here. A nested
// object is named by its path from the root, as in 'Canvas/CoinText', and an array element by an
// index counted from 0: in [".", 3] the 3 is reported as 'Many[1]'.
TEST(LoaderErrors, EveryErrorNamesTheFileTheObjectAndTheField) {
  // The number rows sit just past one type's limit. 1e39 is a valid double but beyond a float's
  // 3.4e38, so the message can name object and field; -1e400 is beyond a double too, so parsing
  // itself fails and no object is named. 4294967296 is 2^32, which would become 0 if cut to 32
  // bits and pass as a good layer or count. The loop row nests "cannot be loaded" twice, because
  // the template is entered from the scene and again from its own child.
  const Case cases[] = {
      {"wrong type",
       R"({"objects":[{"name":"Canvas","children":[{"name":"CoinText","components":[{"type":"Quiet","Speed":"fast"}]}]}]})",
       "content/scenes/s.json: object 'Canvas/CoinText': field 'Speed' expects a number, got \"fast\""},
      {"unknown class", R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
       "content/scenes/s.json: object 'A': unknown component class 'Nope'"},
      {"unknown field", R"({"objects":[{"name":"A","components":[{"type":"Quiet","Sped":1}]}]})",
       "content/scenes/s.json: object 'A': component 'Quiet' has no field 'Sped'"},
      {"unknown key", R"({"objects":[{"name":"A","colour":1}]})",
       "content/scenes/s.json: object 'A': unknown key 'colour'"},
      {"bad vector", R"({"objects":[{"name":"A","components":[{"type":"Quiet","Dir":[1]}]}]})",
       "content/scenes/s.json: object 'A': field 'Dir' expects [x, y], got [1]"},
      {"bad colour", R"({"objects":[{"name":"A","components":[{"type":"Quiet","Tint":"#12"}]}]})",
       "content/scenes/s.json: object 'A': field 'Tint' expects a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, "
       "g, b, a], got \"#12\""},
      {"bad bool", R"({"objects":[{"name":"A","components":[{"type":"Quiet","Flag":1}]}]})",
       "content/scenes/s.json: object 'A': field 'Flag' expects true or false, got 1"},
      {"dangling reference", R"({"objects":[{"name":"A","components":[{"type":"Recorder","Other":"B/C"}]}]})",
       "content/scenes/s.json: object 'A': field 'Other' refers to 'B/C', which does not exist"},
      {"reference to the wrong kind",
       R"({"objects":[{"name":"A","components":[{"type":"Recorder","Peer":"B"}]},{"name":"B"}]})",
       "content/scenes/s.json: object 'A': field 'Peer' refers to 'B', which has no component of the field's "
       "type"},
      {"array element", R"({"objects":[{"name":"A","components":[{"type":"Recorder","Many":[".", 3]}]}]})",
       "content/scenes/s.json: object 'A': field 'Many[1]' expects an object path, got 3"},
      {"missing template", R"({"objects":[{"name":"A","template":"ghost"}]})",
       "content/scenes/s.json: object 'A': template 'ghost' cannot be loaded: content/templates/ghost.json: "
       "cannot open the file"},
      {"self-containing template", R"({"objects":[{"name":"A","template":"loop"}]})",
       "content/scenes/s.json: object 'A': template 'loop' cannot be loaded: content/templates/loop.json: "
       "object 'Loop/Again': template 'loop' cannot be loaded: content/templates/loop.json: template 'loop' "
       "contains itself"},
      {"layer out of range", R"({"objects":[{"name":"A","layer":40}]})",
       "content/scenes/s.json: object 'A': \"layer\" expects a whole number 0..31"},
      {"nameless object", R"({"objects":[{"tag":"x"}]})",
       "content/scenes/s.json: an object needs a \"name\""},
      {"float past a float", R"({"objects":[{"name":"A","components":[{"type":"Quiet","Speed":1e39}]}]})",
       "content/scenes/s.json: object 'A': field 'Speed' expects a number within the range of a float (at "
       "most 3.4e38 either way), got 1e+39"},
      {"float past a double", R"({"objects":[{"name":"A","components":[{"type":"Quiet","Speed":-1e400}]}]})",
       "content/scenes/s.json: number overflow parsing '-1e400'"},
      {"vector past a float", R"({"objects":[{"name":"A","components":[{"type":"Quiet","Dir":[0,1e308]}]}]})",
       "content/scenes/s.json: object 'A': field 'Dir' expects a number within the range of a float (at most "
       "3.4e38 either way), got 1e+308"},
      {"colour past a float",
       R"({"objects":[{"name":"A","components":[{"type":"Quiet","Tint":[1e39,0,0]}]}]})",
       "content/scenes/s.json: object 'A': field 'Tint' expects a number within the range of a float (at "
       "most 3.4e38 either way), got 1e+39"},
      {"position past a float", R"({"objects":[{"name":"A","position":[1e39,0]}]})",
       "content/scenes/s.json: object 'A': field 'position' expects a number within the range of a float (at "
       "most 3.4e38 either way), got 1e+39"},
      {"rotation past a float", R"({"objects":[{"name":"A","rotation":1e300}]})",
       "content/scenes/s.json: object 'A': field 'rotation' expects a number within the range of a float (at "
       "most 3.4e38 either way), got 1e+300"},
      {"scale past a float", R"({"objects":[{"name":"A","scale":-1e39}]})",
       "content/scenes/s.json: object 'A': field 'scale' expects a number within the range of a float (at "
       "most 3.4e38 either way), got -1e+39"},
      {"whole number past an int",
       R"({"objects":[{"name":"A","components":[{"type":"Quiet","Count":4294967296}]}]})",
       "content/scenes/s.json: object 'A': field 'Count' expects a whole number from -2147483648 to "
       "2147483647, got 4294967296"},
      {"whole number as a huge real",
       R"({"objects":[{"name":"A","components":[{"type":"Quiet","Count":1e30}]}]})",
       "content/scenes/s.json: object 'A': field 'Count' expects a whole number from -2147483648 to "
       "2147483647, got 1e+30"},
      {"fraction for a whole number",
       R"({"objects":[{"name":"A","components":[{"type":"Quiet","Count":2.5}]}]})",
       "content/scenes/s.json: object 'A': field 'Count' expects a whole number, got 2.5"},
      {"a name with a line break", R"({"objects":[{"name":"A","components":[{"type":"Qui\net"}]}]})",
       "content/scenes/s.json: object 'A': unknown component class 'Qui\\net'"},
      {"layer that wraps to 0", R"({"objects":[{"name":"A","layer":4294967296}]})",
       "content/scenes/s.json: object 'A': \"layer\" expects a whole number 0..31"},
      {"not a scene", R"([1,2])", "content/scenes/s.json: expects {\"objects\": [...]}"},
  };
  // A new folder and world for each row, so that no failure or loaded template carries over to the
  // next one.
  for (const Case& c : cases) {
    testsupport::TempDir dir{"content"};
    dir.write("build.json", R"({"scenes":[{"index":0,"name":"S","file":"scenes/s.json"}]})");
    dir.write("scenes/s.json", c.scene);
    // Written for every row, but only the self-containing one asks for it: the child Again names
    // the template that is still being loaded. No ghost.json is written, and the missing template
    // row depends on that.
    dir.write("templates/loop.json", R"({"name":"Loop","children":[{"name":"Again","template":"loop"}]})");
    td::World::Options o;
    o.contentDir = dir.path().string();
    td::World world(o);
    // Quiet and Recorder have to be known here, or the rows about their fields would stop at
    // "unknown component class" instead.
    coretest::registerTestTypes(world);
    world.loadBuildList();
    // This only asks for the scene. It becomes active at the end of a frame, so the frame below
    // has to run before the failure is read.
    world.loadScene(0);
    world.frame(0.02);  // must not crash
    // All rows share these two checks, so the label is what tells which row failed.
    EXPECT_TRUE(world.failed()) << c.what;
    EXPECT_EQ(world.failure(), c.message) << c.what;
  }
}

// One world goes through the whole test, so a refused build list must leave it able to accept a
// correct one: the last part loads a scene after five failed calls of loadBuildList().
TEST(LoaderErrors, BrokenFilesAndBuildLists) {
  testsupport::TempDir dir{"content"};
  td::World::Options o;
  o.contentDir = dir.path().string();
  td::World world(o);
  EXPECT_THROW(world.loadBuildList(), td::ContentError);  // no build.json at all
  // Both entries claim index 0. The later one is blamed, and entries are counted from 0, so the
  // message speaks of entry 1.
  dir.write(
      "build.json",
      R"({"scenes":[{"index":0,"name":"S","file":"scenes/s.json"},{"index":0,"name":"T","file":"x"}]})");
  try {
    world.loadBuildList();
    // Reached only when nothing was thrown; without it a list accepted by mistake would pass.
    FAIL();
  } catch (const td::ContentError& e) {
    // Compares the characters. EXPECT_EQ on two char pointers would compare addresses, which is
    // why the loop below makes a std::string first.
    EXPECT_STREQ(e.what(), "content/build.json: scene entry 1 repeats or misuses build index 0");
  }
  // The first path begins inside the folder but goes one level down and two up, so it ends above
  // the content folder. The index 4294967296 would wrap to the valid 0 in 32 bits, and the message
  // has to show it uncut.
  const Case lists[] = {
      {"leaves the folder", R"({"scenes":[{"index":0,"name":"S","file":"scenes/../../s.json"}]})",
       "content/build.json: scene entry 0 names the file \"scenes/../../s.json\", which is not inside the "
       "content folder"},
      {"absolute", R"({"scenes":[{"index":0,"name":"S","file":"/etc/hostname"}]})",
       "content/build.json: scene entry 0 names the file \"/etc/hostname\", which is not inside the content "
       "folder"},
      {"index that wraps", R"({"scenes":[{"index":4294967296,"name":"S","file":"scenes/s.json"}]})",
       "content/build.json: scene entry 0 has the build index 4294967296, not one from 0 to 2147483647"},
  };
  for (const Case& c : lists) {
    dir.write("build.json", c.scene);
    try {
      world.loadBuildList();
      // Notes the miss and lets the remaining rows run, where FAIL() would leave the test at once.
      ADD_FAILURE() << c.what;
    } catch (const td::ContentError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
  dir.write("build.json", R"({"scenes":[{"index":0,"name":"S","file":"scenes/s.json"}]})");
  // Now the list is correct and the scene is at fault: the second comma after "A" is a JSON syntax
  // error. It has to end up in the world's failure, not as an exception from the calls below.
  dir.write("scenes/s.json", "{\"objects\": [ {\"name\": \"A\",, } ]}");
  world.loadBuildList();
  world.loadScene(0);
  world.frame(0.02);
  EXPECT_TRUE(world.failed());
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix: 0 on a match, npos otherwise. The rest of the message is left open.
  EXPECT_EQ(world.failure().rfind("content/scenes/s.json: parse error", 0), 0u) << world.failure();
}
