// Writes the input a world is fed as an input script (see input_script.h), so that a run played by hand
// replays headless: each event becomes a line for the frame about to run when it arrives.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/input/input.h"

namespace td {

class World;

class InputRecorder {
 public:
  explicit InputRecorder(std::ostream& out) : out_(out) {}
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  /// Records what `world`'s input is fed from now on, until detach() or another attach().
  void attach(World& world);
  void detach();
  /// The app went to the background (or came back) before the frame about to run.
  void appMoved(bool toBackground);
  /// Writes a comment line ("# " and the text).
  void comment(const std::string& text);

  /// The script line of one feed call before frame `frame`, without the newline.
  static std::string line(long long frame, const Input::Fed& fed);

 private:
  long long nextFrame() const;

  std::ostream& out_;
  World* world_ = nullptr;
};

}  // namespace td
