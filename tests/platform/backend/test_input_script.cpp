// The input script: every event kind, comments and blank lines, refusals that name file and line, and
// the events reaching td::Input before their frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/backend/headless/input_recorder.h"
#include "platform/backend/headless/input_script.h"
#include "platform/core/world.h"
#include "tests/support/temp_dir.h"

namespace {

using Kind = td::ScriptedEvent::Kind;

// Line n of the script is set at frame n, so the loop at the end can check frame and line number
// of each event from its index alone. The positions also cover a fraction, a negative number and
// an exponent.
TEST(InputScript, ReadsEveryEventKind) {
  const td::InputScript s = td::InputScript::parse(
      "at 1 pointer down 960 540\n"
      "at 2 pointer move 10.5 -3\n"
      "at 3 pointer up\n"
      "at 4 key 27\n"
      "at 5 touch began 0 100 200\n"
      "at 6 touch moved 0 110 210\n"
      "at 7 touch ended 3 1e3 0\n"
      "at 8 app background\n"
      "at 9 app foreground\n",
      "script.txt");
  const auto& e = s.events();
  ASSERT_EQ(e.size(), 9u);
  EXPECT_EQ(e[0].kind, Kind::PointerDown);
  EXPECT_EQ(e[0].position, td::Vec2(960, 540));
  EXPECT_EQ(e[1].kind, Kind::PointerMove);
  EXPECT_EQ(e[1].position, td::Vec2(10.5f, -3));
  EXPECT_EQ(e[2].kind, Kind::PointerUp);
  EXPECT_EQ(e[3].kind, Kind::Key);
  EXPECT_EQ(e[3].key, 27);
  EXPECT_EQ(e[4].kind, Kind::Touch);
  EXPECT_EQ(e[4].phase, td::TouchPhase::Began);
  EXPECT_EQ(e[4].position, td::Vec2(100, 200));
  EXPECT_EQ(e[5].phase, td::TouchPhase::Moved);
  EXPECT_EQ(e[6].phase, td::TouchPhase::Ended);
  EXPECT_EQ(e[6].touchId, 3);
  EXPECT_EQ(e[6].position, td::Vec2(1000, 0));
  EXPECT_EQ(e[7].kind, Kind::AppBackground);
  EXPECT_EQ(e[8].kind, Kind::AppForeground);
  td::World world;
  // App events act on the world and not on the input, so feed gets the world as well. Frame 8 can
  // be fed without the frames before it.
  s.feed(8, world.service<td::Input>(), &world);
  EXPECT_TRUE(world.inBackground());
  s.feed(9, world.service<td::Input>(), &world);
  EXPECT_FALSE(world.inBackground());
  for (size_t i = 0; i < e.size(); ++i) {
    EXPECT_EQ(e[i].frame, static_cast<long long>(i + 1));
    EXPECT_EQ(e[i].line, static_cast<int>(i + 1));
  }
}

TEST(InputScript, SkipsCommentsAndBlankLinesAndKeepsFileOrderWithinAFrame) {
  const td::InputScript s = td::InputScript::parse(
      "# a drag across the screen\r\n"
      "\n"
      "   \t\n"
      "at 9 pointer move 5 5   # trailing words are a comment\r\n"
      "at 3 key 27\n"
      "at 9 pointer up\n"
      "at 3 pointer down 1 2",  // no final newline
      "s");
  const auto& e = s.events();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].frame, 3);
  EXPECT_EQ(e[0].kind, Kind::Key);
  EXPECT_EQ(e[1].kind, Kind::PointerDown);
  EXPECT_EQ(e[1].line, 7);
  EXPECT_EQ(e[2].kind, Kind::PointerMove);
  EXPECT_EQ(e[2].line, 4);
  EXPECT_EQ(e[3].kind, Kind::PointerUp);
  // A script without events is valid, not an error.
  EXPECT_TRUE(td::InputScript::parse("", "empty").events().empty());
  EXPECT_TRUE(td::InputScript::parse("# only\n\n", "comments").events().empty());
}

TEST(InputScript, RefusesBadLinesNamingFileAndLine) {
  // One bad line and the exact message for it. A number too big to hold, like the twenty nines for
  // FRAME, is refused as no whole number, while an oversized CODE has its own message. nan and inf
  // are refused, though common number parsers accept them.
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"pointer down 1 2", "expected 'at FRAME pointer|key|touch|tap|app ...', got 'pointer'"},
      {"at", "expected 'at FRAME pointer|key|touch|tap|app ...'"},
      {"at 5", "expected 'at FRAME pointer|key|touch|tap|app ...'"},
      {"at x pointer up", "FRAME expects a whole number, got 'x'"},
      {"at 1.5 pointer up", "FRAME expects a whole number, got '1.5'"},
      {"at 0 pointer up", "FRAME must be at least 1, got 0"},
      {"at -3 pointer up", "FRAME must be at least 1, got -3"},
      {"at 99999999999999999999 pointer up", "FRAME expects a whole number, got '99999999999999999999'"},
      {"at 1 mouse down 1 2", "unknown event 'mouse' (pointer, key, touch, tap or app)"},
      {"at 1 tap", "expected 'at FRAME tap NAME'"},
      {"at 1 tap Play Button", "expected 'at FRAME tap NAME'"},
      {"at 1 pointer", "expected 'at FRAME pointer down|move X Y' or 'at FRAME pointer up'"},
      {"at 1 pointer press 1 2", "unknown pointer action 'press' (down, move or up)"},
      {"at 1 pointer down 1", "expected 'at FRAME pointer down X Y'"},
      {"at 1 pointer move 1 2 3", "expected 'at FRAME pointer move X Y'"},
      {"at 1 pointer down a 2", "X expects a number of pixels, got 'a'"},
      {"at 1 pointer down 1 nan", "Y expects a number of pixels, got 'nan'"},
      {"at 1 pointer down 1 inf", "Y expects a number of pixels, got 'inf'"},
      {"at 1 pointer up now", "expected 'at FRAME pointer up'"},
      {"at 1 key", "expected 'at FRAME key CODE'"},
      {"at 1 key esc", "CODE expects a whole number, got 'esc'"},
      {"at 1 key -1", "CODE must be at least 0, got -1"},
      {"at 1 key 99999999999", "CODE is too large"},
      {"at 1 touch", "expected 'at FRAME touch began|moved|ended ID X Y'"},
      {"at 1 app sleep", "unknown app move 'sleep' (background or foreground)"},
      {"at 1 app", "expected 'at FRAME app background|foreground'"},
      {"at 1 touch start 0 1 2", "unknown touch phase 'start' (began, moved or ended)"},
      {"at 1 touch began 0 1", "expected 'at FRAME touch began|moved|ended ID X Y'"},
      {"at 1 touch began x 1 2", "ID expects a whole number, got 'x'"},
      {"at 1 touch ended 0 1 y", "Y expects a number of pixels, got 'y'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string text = std::string("# header\nat 1 pointer up\n") + c.line + "\nat 2 pointer up\n";
    try {
      td::InputScript::parse(text, "drag.txt");
      FAIL() << "accepted";
    } catch (const td::InputScriptError& e) {
      // Compares the whole text, so a change of wording in the parser has to be made here as well.
      EXPECT_EQ(std::string(e.what()), std::string("drag.txt:3: ") + c.message);
    }
  }
}

TEST(InputScript, AMissingFileIsAnErrorThatNamesIt) {
  try {
    td::InputScript::load("no/such/input.txt");
    FAIL() << "loaded";
  } catch (const td::InputScriptError& e) {
    EXPECT_EQ(std::string(e.what()), "no/such/input.txt: cannot open the input file");
  }
}

TEST(InputScript, RefusesAnythingButARegularFileOfBoundedSize) {
  testsupport::TempDir dir("input");
  const std::filesystem::path big = dir / "big.txt";
  { std::ofstream(big) << "# a long comment\n"; }
  // Grows the file to one byte over the limit without writing 16 MB by hand. The stream above is a
  // temporary in its own block, so it is closed by now.
  std::filesystem::resize_file(big, td::InputScript::kMaxScriptBytes + 1);
  dir.write("real.txt", "at 2 key 27\n");
  std::filesystem::create_symlink(dir / "real.txt", dir / "link.txt");
  struct Case {
    std::filesystem::path file;
    std::string message;
  };
  // /dev/zero never reaches an end, so the kind of file has to be checked before its content is
  // read. The sizes in the last message are kMaxScriptBytes + 1 and kMaxScriptBytes, and must
  // change with that constant.
  const std::vector<Case> cases = {
      {"/dev/zero", "/dev/zero: it is a character device, not a regular file"},
      {dir.path(), dir.path().string() + ": it is a directory, not a regular file"},
      {big, big.string() + ": it holds 16777217 bytes, more than the 16777216 allowed"},
  };
  for (const Case& c : cases) {
    try {
      td::InputScript::load(c.file);
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "loaded " << c.file;
    } catch (const td::InputScriptError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // A link that a person made to a script is followed.
  EXPECT_EQ(td::InputScript::load(dir / "link.txt").events().size(), 1u);
}

TEST(InputScript, FeedsEachFrameItsEventsInScreenPixelsFromTheTopLeft) {
  td::World world;
  td::Input& input = world.service<td::Input>();
  // The height matters for the checks below: script positions count y from the top, the game from
  // the bottom, so y becomes 500 - y.
  input.setScreenSize({1000, 500});
  const td::InputScript s = td::InputScript::parse(
      "at 2 pointer down 100 50\n"
      "at 3 pointer move 200 60\n"
      "at 5 pointer up\n"
      "at 5 key 27\n"
      "at 6 touch began 1 10 490\n"
      "at 7 touch moved 1 20 480\n"
      "at 8 touch ended 1 20 480\n",
      "s");
  // A copy of the input state after one frame. Frame f ends up at index f - 1.
  struct Seen {
    bool held, pressed, released, back;
    td::Vec2 pos;
    size_t touches;
  };
  std::vector<Seen> seen;
  for (long long f = 1; f <= 9; ++f) {
    // The feed comes before the frame, so the frame already sees its events. No world is passed,
    // as this script has no app events.
    s.feed(f, input);
    world.frame(1.0 / 60);
    seen.push_back({input.pointerHeld(), input.pointerPressedThisFrame(), input.pointerReleasedThisFrame(),
                    input.keyDown(27), input.pointerPosition(), input.touches().size()});
  }
  EXPECT_FALSE(seen[0].held);
  EXPECT_TRUE(seen[1].held && seen[1].pressed);
  EXPECT_EQ(seen[1].pos, td::Vec2(100, 450));  // the game reads from the bottom left
  // Pressed holds only for the frame of the press, while held lasts until the up. Frame 4 has no
  // events at all and is still held.
  EXPECT_TRUE(seen[2].held && !seen[2].pressed);
  EXPECT_EQ(seen[2].pos, td::Vec2(200, 440));
  EXPECT_TRUE(seen[3].held);
  // The up and the key share frame 5, and both show in it.
  EXPECT_TRUE(!seen[4].held && seen[4].released && seen[4].back);
  EXPECT_FALSE(seen[5].back);  // a key is down for one frame
  // The first touch also acts as the pointer, with a press of its own. Its y of 490 from the top
  // reads as 500 - 490 = 10.
  EXPECT_TRUE(seen[5].held && seen[5].pressed);
  EXPECT_EQ(seen[5].pos, td::Vec2(10, 10));
  EXPECT_EQ(seen[5].touches, 1u);
  EXPECT_EQ(seen[6].pos, td::Vec2(20, 20));
  // The end of the touch lets the pointer go in the same frame, and a frame later the touch has
  // left the list.
  EXPECT_FALSE(seen[7].held);
  EXPECT_EQ(seen[8].touches, 0u);
}

}  // namespace

// What a recorder writes reads back as the same events in the same frames, down to the last bit of every
// position, so that a replay feeds exactly what the player fed.
TEST(InputRecorder, WritesLinesThatReadBackAsTheSameEvents) {
  td::World world;
  td::Input& input = world.service<td::Input>();
  std::ostringstream out;
  td::InputRecorder recorder(out);
  // From here until detach the recorder hears what is fed to this world's input and writes it as
  // script lines.
  recorder.attach(world);
  // Values that careless printing would lose: 1e-7 with six decimals is 0.000000, and 333.333344
  // with six digits is 333.333.
  input.feedPointerDown({0.1f, 1079.99994f});
  input.feedPointerMove({1e-7f, 333.333344f});
  world.frame(1.0 / 60.0);
  // A frame without events. It writes no line but still counts, so the next events belong to frame
  // 3.
  world.frame(1.0 / 60.0);
  input.feedPointerUp();
  input.feedKey(27);
  input.feedTouch(2, td::TouchPhase::Began, {12.5f, 7});
  input.feedTouch(2, td::TouchPhase::Moved, {13.25f, 8});
  input.feedTouch(2, td::TouchPhase::Ended, {14, 9});
  // The recorder is told of app moves directly, as they do not come through the input.
  recorder.appMoved(true);
  world.frame(1.0 / 60.0);
  recorder.detach();
  input.feedPointerDown({5, 5});  // no longer heard

  // The parser reads the recorder's own text, so this test fails if either side changes the format
  // alone.
  const td::InputScript script = td::InputScript::parse(out.str(), "recorded.txt");
  using K = td::ScriptedEvent::Kind;
  // Events that carry no position are expected to have the default one.
  struct Want {
    long long frame;
    K kind;
    td::Vec2 pos;
  };
  const std::vector<Want> want = {
      {1, K::PointerDown, {0.1f, 1079.99994f}},
      {1, K::PointerMove, {1e-7f, 333.333344f}},
      {3, K::PointerUp, {}},
      {3, K::Key, {}},
      {3, K::Touch, {12.5f, 7}},
      {3, K::Touch, {13.25f, 8}},
      {3, K::Touch, {14, 9}},
      {3, K::AppBackground, {}},
  };
  // Has to be fatal, since the loop indexes the events by the size of want. It also proves that
  // the pointer down after detach was not written.
  ASSERT_EQ(script.events().size(), want.size()) << out.str();
  for (size_t i = 0; i < want.size(); ++i) {
    const td::ScriptedEvent& e = script.events()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(e.frame, want[i].frame);
    EXPECT_EQ(e.kind, want[i].kind);
    EXPECT_EQ(e.position.x, want[i].pos.x);  // exact: the shortest form reads back bit for bit
    EXPECT_EQ(e.position.y, want[i].pos.y);
  }
  // The key code, touch id and phases are not part of Want, so they are checked here by index.
  EXPECT_EQ(script.events()[3].key, 27);
  EXPECT_EQ(script.events()[4].touchId, 2);
  EXPECT_EQ(script.events()[4].phase, td::TouchPhase::Began);
  EXPECT_EQ(script.events()[5].phase, td::TouchPhase::Moved);
  EXPECT_EQ(script.events()[6].phase, td::TouchPhase::Ended);
}
