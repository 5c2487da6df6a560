// The headless loop and its trace: which objects and log lines a frame line holds, exact number
// printing, input arriving before its frame, and the stops (last frame, quit, a stop signal, a content
// error).
#include <gtest/gtest.h>

#include <sstream>

#include "platform/backend/headless/headless_runner.h"
#include "platform/backend/headless/trace_writer.h"
#include "platform/core/reflection.h"
#include "platform/core/world.h"
#include "platform/render/register_render_types.h"
#include "platform/ui/register_ui_types.h"

namespace {

using nlohmann::json;

// Writes what it sees of the pointer into the log each frame, and acts on keys.
class Probe : public td::Behaviour {
  TD_COMPONENT(Probe)
 public:
  // Scripts press these keys by number: 113 is 'q', 102 is 'f', 116 is 't'. The pointer is read
  // first, so a press is logged even in a frame that then quits or fails.
  void onFrame() override {
    td::Input& in = world().service<td::Input>();
    if (in.pointerPressedThisFrame())
      world().log().write("pressed at " + std::to_string(static_cast<int>(in.pointerPosition().x)));
    if (in.keyDown('q')) world().quit();
    // 'f' reports the error through the world and 't' throws it, so that one test can hold both
    // ways to the same outcome. Both texts start with "content/", which that test looks for.
    if (in.keyDown('f')) world().fail("content/scenes/test.json: the probe gave up");
    if (in.keyDown('t')) throw td::ContentError("content/templates/x.json: cannot open the file");
    // A steady step makes each frame's position predictable: Player starts at x = 1 and stands at
    // 1.1 when the first frame is traced.
    transform().translate({0.1f, 0, 0});
  }
  // The line this logs is how a test sees that the handler ran, and in which frame's trace.
  void onAppQuit() override { world().log().write("quit handler"); }
};
void Probe::reflect(td::Reflect<Probe>&) {}
TD_DEFINE_COMPONENT(Probe)

// A small level with a probe, run by the headless loop.
class Game {
 public:
  // Probe has to be registered before the scene that names it is loaded. Two objects share the
  // name Torso, one under Player and one at the root, so that a trace by name has to find both.
  // The 3 passed last is what the trace shows as "scene".
  Game() {
    world_.types().add<Probe>();
    world_.loadSceneFromJson(json::parse(R"({"objects": [
        {"name": "Player", "position": [1, 2, 0], "layer": 9, "components": [{"type": "Probe"}],
         "children": [{"name": "Torso", "position": [0, 0.5]}, {"name": "Hidden", "active": false}]},
        {"name": "Torso", "position": [-3, 0]},
        {"name": "Other"}]})"),
                             "Level 1", 3);
  }
  // A step of 0.25 has an exact binary form, so tests can compare times such as 0.75 for equality.
  // Output gathers in out_ and the world keeps its state, so each run gets a Game of its own.
  td::HeadlessResult run(const std::string& script, long long frames, std::vector<std::string> trace = {},
                         std::function<bool()> stop = {}) {
    td::HeadlessOptions o;
    o.frames = frames;
    o.dt = 0.25;
    o.input = td::InputScript::parse(script, "input.txt");
    o.trace = std::move(trace);
    o.stop = std::move(stop);
    return td::HeadlessRunner::run(world_, o, out_);
  }
  // Parses each line by itself, so a frame whose output is not one complete JSON value makes the
  // parse throw and fails the test. Index 0 is frame 1.
  std::vector<json> lines() const {
    std::vector<json> v;
    std::istringstream in(out_.str());
    for (std::string l; std::getline(in, l);) v.push_back(json::parse(l));
    return v;
  }
  td::World world_;
  std::ostringstream out_;
};

TEST(HeadlessRunner, TraceLinesHoldTheListedObjectsInSceneOrderAndTheFramesLog) {
  Game g;
  // The names are given in another order than the scene's, so the order checked below can't come
  // from this list.
  const td::HeadlessResult r = g.run("at 2 pointer down 640 10\n", 3, {"Torso", "Hidden", "Player"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.framesRun, 3);
  const auto v = g.lines();
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0]["frame"], 1);
  EXPECT_EQ(v[0]["time"], 0.25);
  EXPECT_EQ(v[2]["time"], 0.75);
  EXPECT_EQ(v[0]["scene"], 3);
  const json& objects = v[0]["objects"];
  ASSERT_EQ(objects.size(), 3u);  // the hidden one is left out
  EXPECT_EQ(objects[0]["path"], "Player");
  EXPECT_EQ(objects[0]["layer"], 9);
  EXPECT_EQ(objects[1]["path"], "Player/Torso");
  EXPECT_EQ(objects[1]["name"], "Torso");
  EXPECT_EQ(objects[2]["path"], "Torso");
  EXPECT_EQ(objects[2]["active"], true);
  // The scene file gives this position only two numbers; the z left out reads as 0.
  EXPECT_EQ(objects[2]["pos"], json::parse("[-3, 0, 0]"));
  EXPECT_TRUE(v[0]["log"].empty());
  EXPECT_EQ(v[1]["log"], json::parse(R"(["pressed at 640"])"));
  EXPECT_TRUE(v[2]["log"].empty());
}

TEST(HeadlessRunner, PathStarListsTheDirectChildrenWithTheirRotation) {
  Game g;
  // The angle goes in as -30 degrees and must come back as -30, not 330. It passes through a
  // quaternion, hence the tolerance when it is compared.
  g.world_.find("Player/Torso")->transform().setLocalRotation(td::Quat::aroundZ(-30));
  g.world_.createObject("Grandchild", g.world_.find("Player/Torso"));
  const td::HeadlessResult r = g.run("", 1, {"Player/*", "Other"});
  ASSERT_TRUE(r.ok) << r.error;
  const json objects = g.lines()[0]["objects"];
  // Not Player itself, not the hidden child, not the grandchild.
  ASSERT_EQ(objects.size(), 2u) << objects.dump();
  EXPECT_EQ(objects[0]["path"], "Player/Torso");
  EXPECT_NEAR(objects[0]["rot"].get<double>(), -30, 1e-4);
  EXPECT_EQ(objects[1]["path"], "Other");
  EXPECT_EQ(objects[1]["rot"], 0);
}

TEST(HeadlessRunner, NumbersPrintInTheirShortestExactForm) {
  Game g;
  g.run("", 1, {"Player"});
  // 1 + 0.1f: float positions print as floats, not as their widening to double.
  EXPECT_NE(g.out_.str().find(R"("pos":[1.1,2,0])"), std::string::npos) << g.out_.str();
  std::string s;
  // The argument's type decides the digits: 0.1f needs only "0.1" to be read back as the same
  // float, while the double 1.0 / 3 needs sixteen digits. Negative zero keeps its sign, and NaN,
  // which JSON can't express, becomes null.
  td::TraceWriter::appendNumber(s, 0.1f);
  s += ' ';
  td::TraceWriter::appendNumber(s, 1.0 / 3);
  s += ' ';
  td::TraceWriter::appendNumber(s, -0.0f);
  s += ' ';
  td::TraceWriter::appendNumber(s, std::numeric_limits<float>::quiet_NaN());
  s += ' ';
  td::TraceWriter::appendString(s, "a\"b\\c\nd\x01");
  EXPECT_EQ(s, R"(0.1 0.3333333333333333 -0 null "a\"b\\c\nd\u0001")");
}

TEST(HeadlessRunner, NoTraceNamesNoOutput) {
  Game g;
  EXPECT_TRUE(g.run("", 5).ok);
  EXPECT_EQ(g.out_.str(), "");
}

TEST(HeadlessRunner, TheGamesQuitEndsTheRunEarly) {
  Game g;
  // Key 113 makes the probe quit during frame 4. That frame still counts and still gets its trace
  // line, and the quit handler has to run before the line is written for its text to be in it.
  const td::HeadlessResult r = g.run("at 4 key 113\n", 10, {"Other"});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.framesRun, 4);
  const auto v = g.lines();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[3]["log"], json::parse(R"(["quit handler"])"));
}

TEST(HeadlessRunner, AStopEndsTheRunBeforeTheNextFrameAndLeavesTheQuitToTheCaller) {
  Game g;
  int asked = 0;
  // The answers are false, false, false, true. Asked before each frame, that gives three frames;
  // asked after each, it would give four.
  const td::HeadlessResult r = g.run("", 10, {"Other"}, [&] { return ++asked > 3; });
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.framesRun, 3);
  EXPECT_EQ(g.lines().size(), 3u);
  EXPECT_FALSE(g.world_.quitRequested());
}

TEST(HeadlessRunner, AContentErrorStopsTheRunWithOneLine) {
  // Key 102 takes the probe's fail() path and key 116 its throw. Each script gets a fresh Game, so
  // no error or output carries over from the one before.
  for (const char* script : {"at 3 key 102\n", "at 3 key 116\n"}) {
    SCOPED_TRACE(script);
    Game fresh;
    const td::HeadlessResult r = fresh.run(script, 10, {"Other"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.framesRun, 3);
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(r.error.rfind("frame 3: content/", 0), 0u) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
    EXPECT_EQ(fresh.lines().size(), 3u);  // the failing frame's line is written too
  }
}

TEST(HeadlessRunner, InputArrivesBeforeItsFrameAtAnyFrameTime) {
  Game g;
  // A press at frame 1 is the edge case, as it has to be fed before any frame has run. The release
  // at 2 makes the down at 5 a new press.
  const td::HeadlessResult r =
      g.run("at 1 pointer down 7 0\nat 2 pointer up\nat 5 pointer down 9 0\n", 6, {"Other"});
  ASSERT_TRUE(r.ok);
  const auto v = g.lines();
  EXPECT_EQ(v[0]["log"], json::parse(R"(["pressed at 7"])"));
  EXPECT_EQ(v[4]["log"], json::parse(R"(["pressed at 9"])"));
}

// Logs where the pointer went down and when it came up.
class TapProbe : public td::Behaviour {
  TD_COMPONENT(TapProbe)
 public:
  // The casts cut off the fraction, so a position even slightly below 1260 would be logged as
  // 1259.
  void onFrame() override {
    td::Input& in = world().service<td::Input>();
    if (in.pointerPressedThisFrame())
      world().log().write("down " + std::to_string(static_cast<int>(in.pointerPosition().x)) + " " +
                          std::to_string(static_cast<int>(in.pointerPosition().y)));
    if (in.pointerReleasedThisFrame()) world().log().write("up");
  }
};
void TapProbe::reflect(td::Reflect<TapProbe>&) {}
TD_DEFINE_COMPONENT(TapProbe)

// A camera of half-height 5 on a 1920 x 1080 screen (108 pixels a unit), a world object at (2, 1), a
// 200 x 100 panel 300 right of and 200 above the screen's centre, and the same name on a hidden object.
class TapGame {
 public:
  // All types the scene names are registered before it loads. Both objects called Gone are
  // inactive, so neither the bare name nor the full path finds one that can be tapped.
  TapGame() {
    world_.types().add<TapProbe>();
    td::registerRenderTypes(world_.types());
    td::registerUiTypes(world_.types());
    world_.service<td::Input>().setScreenSize({1920, 1080});
    world_.loadSceneFromJson(json::parse(R"({"objects": [
        {"name": "Logic", "components": [{"type": "TapProbe"}]},
        {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "size": 5}]},
        {"name": "Crate", "position": [2, 1, 0]},
        {"name": "Far", "position": [40, 0, 0]},
        {"name": "Gone", "active": false},
        {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
          {"name": "Panel", "position": [300, 200],
           "components": [{"type": "RectLayout", "sizeDelta": [200, 100]}, {"type": "Image"}],
           "children": [{"name": "Gone", "active": false}]}]}]})"),
                             "Level 1", 3);
  }
  // Tracing Logic alone is enough to get a line for each frame, since the tests read only the
  // line's log.
  td::HeadlessResult run(const std::string& script, long long frames) {
    td::HeadlessOptions o;
    o.frames = frames;
    o.input = td::InputScript::parse(script, "taps.txt");
    o.trace = {"Logic"};
    return td::HeadlessRunner::run(world_, o, out_);
  }
  std::vector<json> logs() const {
    std::vector<json> v;
    std::istringstream in(out_.str());
    for (std::string l; std::getline(in, l);) v.push_back(json::parse(l)["log"]);
    return v;
  }
  td::World world_;
  std::ostringstream out_;
};

TEST(HeadlessRunner, ATapPressesTheCentreOfAnInterfaceOrWorldObjectAndReleasesOnTheNextFrame) {
  TapGame g;
  // The panel is tapped once by name and once by path. Worked out from the centre (960, 540), the
  // panel is at 960 + 300 and 540 + 200, the crate at 960 + 2 * 108 and 540 + 1 * 108. The ninth
  // frame leaves room for the last release.
  const td::HeadlessResult r = g.run("at 2 tap Panel\nat 5 tap Crate\nat 8 tap Ui/Panel\n", 9);
  ASSERT_TRUE(r.ok) << r.error;
  const auto v = g.logs();
  ASSERT_EQ(v.size(), 9u);
  // The game reads from the bottom left: the panel's centre is (1260, 740), the crate's (1176, 648).
  EXPECT_EQ(v[1], json::parse(R"(["down 1260 740"])"));
  EXPECT_EQ(v[2], json::parse(R"(["up"])"));
  EXPECT_TRUE(v[3].empty());
  EXPECT_EQ(v[4], json::parse(R"(["down 1176 648"])"));
  EXPECT_EQ(v[5], json::parse(R"(["up"])"));
  EXPECT_EQ(v[7], json::parse(R"(["down 1260 740"])"));
}

TEST(HeadlessRunner, ATapThatCannotLandStopsTheRunNamingFrameAndObject) {
  // The number after the file name is the script's line, not the frame; the second case has them
  // both at 2, the others differ. Far lies at x = 960 + 40 * 108 = 5280, well beyond the 1920
  // pixel width.
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"at 3 tap Nothing\n", "taps.txt:1: frame 3: tap 'Nothing': no active object of that name"},
      {"at 1 pointer up\nat 2 tap Gone\n", "taps.txt:2: frame 2: tap 'Gone': no active object of that name"},
      {"at 2 tap Ui/Panel/Gone\n", "taps.txt:1: frame 2: tap 'Ui/Panel/Gone': no active object of that name"},
      {"at 4 tap Far\n", "taps.txt:1: frame 4: tap 'Far': its centre is off the screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TapGame g;
    // Six frames reach past the latest tap, at frame 4, so a tap wrongly accepted would let the
    // run end well and fail the check.
    const td::HeadlessResult r = g.run(c.script, 6);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
}

}  // namespace
