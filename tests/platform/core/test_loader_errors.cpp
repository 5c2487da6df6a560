#include <gtest/gtest.h>

#include "recorder.h"
#include "tests/support/temp_dir.h"

namespace {

struct Case {
  const char* what;
  const char* scene;
  const char* message;
};

}  // namespace

TEST(LoaderErrors, EveryErrorNamesTheFileTheObjectAndTheField) {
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
      {"not a scene", R"([1,2])", "content/scenes/s.json: expects {\"objects\": [...]}"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir{"content"};
    dir.write("build.json", R"({"scenes":[{"index":0,"name":"S","file":"scenes/s.json"}]})");
    dir.write("scenes/s.json", c.scene);
    dir.write("templates/loop.json", R"({"name":"Loop","children":[{"name":"Again","template":"loop"}]})");
    td::World::Options o;
    o.contentDir = dir.path().string();
    td::World world(o);
    coretest::registerTestTypes(world);
    world.loadBuildList();
    world.loadScene(0);
    world.frame(0.02);  // must not crash
    EXPECT_TRUE(world.failed()) << c.what;
    EXPECT_EQ(world.failure(), c.message) << c.what;
  }
}

TEST(LoaderErrors, BrokenFilesAndBuildLists) {
  testsupport::TempDir dir{"content"};
  td::World::Options o;
  o.contentDir = dir.path().string();
  td::World world(o);
  EXPECT_THROW(world.loadBuildList(), td::ContentError);  // no build.json at all
  dir.write(
      "build.json",
      R"({"scenes":[{"index":0,"name":"S","file":"scenes/s.json"},{"index":0,"name":"T","file":"x"}]})");
  try {
    world.loadBuildList();
    FAIL();
  } catch (const td::ContentError& e) {
    EXPECT_STREQ(e.what(), "content/build.json: scene entry 1 repeats or misuses build index 0");
  }
  dir.write("build.json", R"({"scenes":[{"index":0,"name":"S","file":"scenes/s.json"}]})");
  dir.write("scenes/s.json", "{\"objects\": [ {\"name\": \"A\",, } ]}");
  world.loadBuildList();
  world.loadScene(0);
  world.frame(0.02);
  EXPECT_TRUE(world.failed());
  EXPECT_EQ(world.failure().rfind("content/scenes/s.json: parse error", 0), 0u) << world.failure();
}
