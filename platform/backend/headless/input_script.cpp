/*
 * Parses timed input scripts and plays them back into a running game. Text is cut into lines and
 * words, each line is checked in full and becomes one event, and the list is then sorted by frame.
 * Feeding looks up a frame's events by binary search, so it relies on that order. The script
 * itself keeps no playback position: what is fed depends only on the frame number given, and the
 * caller must go through the frames one by one for taps to be released.
 */
#include "platform/backend/headless/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/world.h"
#include "platform/storage/file_io.h"
#include "platform/storage/storage_error.h"

namespace td {

namespace {

// Splits at spaces, tabs and carriage returns, so files with Windows line ends parse alike. The
// words are views into the line and live only as long as its text.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    // Trailing blanks leave j equal to i, and no empty word is added.
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

class LineParser {
 public:
  // Keeps a reference to the file name, which must outlive the parser.
  LineParser(const std::string& file, int line) : file_(file), line_(line) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw InputScriptError(file_ + ":" + std::to_string(line_) + ": " + what);
  }

  long long wholeNumber(std::string_view w, const char* what, long long min) const {
    long long v = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // Both checks are needed: from_chars stops quietly at the first odd character, so "12x" would
    // read as 12. A number too big for long long fails here too, with the same message.
    if (ec != std::errc() || end != w.data() + w.size())
      fail(std::string(what) + " expects a whole number, got '" + std::string(w) + "'");
    if (v < min)
      fail(std::string(what) + " must be at least " + std::to_string(min) + ", got " + std::string(w));
    return v;
  }

  float coordinate(std::string_view w, const char* what) const {
    float v = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // from_chars accepts "inf" and "nan" as floats, so they are turned away here. Negative
    // coordinates pass.
    if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v))
      fail(std::string(what) + " expects a number of pixels, got '" + std::string(w) + "'");
    return v;
  }

  // The number n covers the whole line, with "at" and the frame included: "at 10 pointer down 960
  // 540" is 6 words.
  void count(const std::vector<std::string_view>& w, size_t n, const char* form) const {
    if (w.size() != n) fail(std::string("expected 'at FRAME ") + form + "'");
  }

 private:
  const std::string& file_;
  int line_;
};

}  // namespace

InputScript InputScript::parse(std::string_view text, const std::string& fileName) {
  InputScript script;
  script.fileName_ = fileName;
  int lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a newline runs to the end of the text; pos then passes the size and the
    // loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Blank and comment lines count too, so messages give the line number an editor shows.
    ++lineNo;
    // A '#' cuts the line wherever it stands, so a tap target cannot contain one.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const auto w = words(line);
    if (w.empty()) continue;
    LineParser p(fileName, lineNo);
    if (w[0] != "at")
      p.fail("expected 'at FRAME pointer|key|touch|tap|app ...', got '" + std::string(w[0]) + "'");
    // With three words assured, w[2] can be read below; the longer forms check their own length
    // before reading further.
    if (w.size() < 3) p.fail("expected 'at FRAME pointer|key|touch|tap|app ...'");

    ScriptedEvent e;
    e.line = lineNo;
    e.frame = p.wholeNumber(w[1], "FRAME", 1);
    if (w[2] == "pointer") {
      if (w.size() < 4) p.fail("expected 'at FRAME pointer down|move X Y' or 'at FRAME pointer up'");
      if (w[3] == "down" || w[3] == "move") {
        p.count(w, 6, w[3] == "down" ? "pointer down X Y" : "pointer move X Y");
        e.kind = w[3] == "down" ? ScriptedEvent::Kind::PointerDown : ScriptedEvent::Kind::PointerMove;
        e.position = {p.coordinate(w[4], "X"), p.coordinate(w[5], "Y")};
      } else if (w[3] == "up") {
        p.count(w, 4, "pointer up");
        e.kind = ScriptedEvent::Kind::PointerUp;
      } else {
        p.fail("unknown pointer action '" + std::string(w[3]) + "' (down, move or up)");
      }
    } else if (w[2] == "key") {
      p.count(w, 4, "key CODE");
      e.kind = ScriptedEvent::Kind::Key;
      const long long key = p.wholeNumber(w[3], "CODE", 0);
      // The value is read as long long and checked before narrowing, so a large code is refused
      // instead of wrapping to another key.
      if (key > std::numeric_limits<int>::max()) p.fail("CODE is too large");
      e.key = static_cast<int>(key);
    } else if (w[2] == "touch") {
      if (w.size() < 4) p.fail("expected 'at FRAME touch began|moved|ended ID X Y'");
      if (w[3] == "began")
        e.phase = TouchPhase::Began;
      else if (w[3] == "moved")
        e.phase = TouchPhase::Moved;
      else if (w[3] == "ended")
        e.phase = TouchPhase::Ended;
      else
        p.fail("unknown touch phase '" + std::string(w[3]) + "' (began, moved or ended)");
      p.count(w, 7, "touch began|moved|ended ID X Y");
      e.kind = ScriptedEvent::Kind::Touch;
      const long long id = p.wholeNumber(w[4], "ID", 0);
      if (id > std::numeric_limits<int>::max()) p.fail("ID is too large");
      e.touchId = static_cast<int>(id);
      e.position = {p.coordinate(w[5], "X"), p.coordinate(w[6], "Y")};
    } else if (w[2] == "tap") {
      // The target is a single word, so an object whose name has a space in it cannot be tapped by
      // that name.
      p.count(w, 4, "tap NAME");
      e.kind = ScriptedEvent::Kind::Tap;
      e.target = std::string(w[3]);
    } else if (w[2] == "app") {
      p.count(w, 4, "app background|foreground");
      if (w[3] == "background")
        e.kind = ScriptedEvent::Kind::AppBackground;
      else if (w[3] == "foreground")
        e.kind = ScriptedEvent::Kind::AppForeground;
      else
        p.fail("unknown app move '" + std::string(w[3]) + "' (background or foreground)");
    } else {
      p.fail("unknown event '" + std::string(w[2]) + "' (pointer, key, touch, tap or app)");
    }
    script.events_.push_back(e);
  }
  // Lines may come in any frame order. The sort must be stable: with a plain sort, a down and an
  // up in the same frame could change places.
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
  return script;
}

InputScript InputScript::load(const std::filesystem::path& file) {
  std::vector<std::byte> bytes;
  try {
    if (!readFile(file, bytes, kMaxScriptBytes, Links::kFollow))
      throw InputScriptError(file.string() + ": cannot open the input file");
  } catch (const StorageError& e) {
    // Storage errors are rethrown as script errors, so callers have one type to catch.
    throw InputScriptError(file.string() + ": " + e.reason());
  }
  return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file.string());
}

void InputScript::feed(long long frame, Input& input, World* world, const TapLocator& locate) const {
  // Finds the first event at or after frame f; the loops below stop as soon as the frame differs.
  const auto firstOf = [&](long long f) {
    return std::lower_bound(events_.begin(), events_.end(), f,
                            [](const ScriptedEvent& e, long long g) { return e.frame < g; });
  };
  // A tap is one event but two feeds: one written for frame 60 presses there and is released when
  // frame 61 is fed, ahead of that frame's own events. If 61 were never fed, the pointer would
  // stay down.
  for (auto it = firstOf(frame - 1); it != events_.end() && it->frame == frame - 1; ++it)
    if (it->kind == ScriptedEvent::Kind::Tap) input.feedPointerUp();
  for (auto it = firstOf(frame); it != events_.end() && it->frame == frame; ++it) {
    switch (it->kind) {
      case ScriptedEvent::Kind::PointerDown:
        input.feedPointerDown(it->position);
        break;
      case ScriptedEvent::Kind::PointerMove:
        input.feedPointerMove(it->position);
        break;
      case ScriptedEvent::Kind::PointerUp:
        input.feedPointerUp();
        break;
      case ScriptedEvent::Kind::Key:
        input.feedKey(it->key);
        break;
      case ScriptedEvent::Kind::Touch:
        input.feedTouch(it->touchId, it->phase, it->position);
        break;
      case ScriptedEvent::Kind::AppBackground:
        // Without a world, app moves are passed over silently, unlike taps, which throw when there
        // is no locator.
        if (world) world->enterBackground();
        break;
      case ScriptedEvent::Kind::AppForeground:
        if (world) world->enterForeground();
        break;
      case ScriptedEvent::Kind::Tap: {
        // Built before the tap is placed, so both errors below name the script line, frame and
        // target.
        const std::string where = fileName_ + ":" + std::to_string(it->line) + ": frame " +
                                  std::to_string(frame) + ": tap '" + it->target + "': ";
        if (!locate) throw InputScriptError(where + "taps need a running game");
        Vec2 at;
        try {
          at = locate(it->target);
        } catch (const std::runtime_error& e) {
          // The locator only knows why the object cannot be tapped; the place in the script is
          // added here. Exceptions not derived from std::runtime_error pass through unchanged.
          throw InputScriptError(where + e.what());
        }
        // Only the press is fed here, so the game sees the pointer held for one whole frame.
        input.feedPointerDown(at);
        break;
      }
    }
  }
}

}  // namespace td
