// Timed input for headless runs: a text file of events, each fed to td::Input before its frame runs.
//
//   # comment
//   at 10 pointer down 960 540     positions in screen pixels, origin at the top left
//   at 12 pointer move 980 540
//   at 30 pointer up
//   at 40 key 27
//   at 50 touch began 1 100 200    touch began|moved|ended ID X Y
//   at 60 app background           the app goes to the background (app foreground: back again)
//   at 60 tap BubbleButton         a press on the object's centre, released on the next frame
//
// Frames count from 1, the first frame of the run. Events of one frame keep their order in the file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace td {

class World;

/// A bad script: "<file>:<line>: <what>".
class InputScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptedEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, Key, Touch, Tap, AppBackground, AppForeground };
  long long frame = 1;
  Kind kind = Kind::PointerDown;
  Vec2 position;  // top-left origin
  int key = 0;
  int touchId = 0;
  TouchPhase phase = TouchPhase::Began;
  std::string target;  // a tap's object name or "Root/Child" path
  int line = 0;        // where it came from in the file
};

class InputScript {
 public:
  /// The largest script file read: hours of input at a line per frame, and never a runaway file.
  static constexpr std::size_t kMaxScriptBytes = 16u << 20;

  /// Parses script text; `fileName` is used in messages. Throws InputScriptError.
  static InputScript parse(std::string_view text, const std::string& fileName);
  /// Reads and parses a regular file of at most kMaxScriptBytes. Throws InputScriptError (also when the
  /// file cannot be read, is no regular file or is too large).
  static InputScript load(const std::filesystem::path& file);

  /// Where a tap lands: the screen point (pixels, top left) of the object named, or a throw of
  /// std::runtime_error saying why there is none.
  using TapLocator = std::function<Vec2(const std::string& target)>;

  const std::vector<ScriptedEvent>& events() const { return events_; }
  /// Feeds the events of `frame` to `input`, in file order, after releasing the taps of the frame before;
  /// the app's moves go to `world`, if given. A tap that `locate` cannot place (or any tap without a
  /// locator) throws InputScriptError.
  void feed(long long frame, Input& input, World* world = nullptr, const TapLocator& locate = {}) const;

 private:
  std::vector<ScriptedEvent> events_;  // sorted by frame, stable
  std::string fileName_;
};

}  // namespace td
