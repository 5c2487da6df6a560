/*
 * Turns live input into script text as it arrives. While attached, a listener on the world's input
 * formats each fed event and writes it out with the number of the coming frame. App moves and
 * comments come through separate calls but go to the same stream, so the lines keep the order in
 * which things happened. Each write is flushed, which keeps the script usable if the game dies.
 */
#include "platform/backend/headless/input_recorder.h"

#include <charconv>
#include <ostream>

#include "platform/core/world.h"

namespace td {

namespace {

// The shortest text that reads back as the same float, so a replay feeds the very same positions.
void appendPixels(std::string& out, float v) {
  // The shortest form of any float fits in 32 characters; if conversion failed, nothing would be
  // appended.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc() ? end : buf);
}

void appendPoint(std::string& out, Vec2 p) {
  out += ' ';
  appendPixels(out, p.x);
  out += ' ';
  appendPixels(out, p.y);
}

}  // namespace

InputRecorder::~InputRecorder() {
  detach();
}

void InputRecorder::attach(World& world) {
  detach();
  world_ = &world;
  // The listener captures this recorder, so it must be removed before the recorder goes; the
  // destructor does that through detach().
  world.service<Input>().setFeedListener([this](const Input::Fed& fed) {
    out_ << line(nextFrame(), fed) << '\n';
    out_.flush();
  });
}

void InputRecorder::detach() {
  // The listener is cleared through the world, so an attached world must outlive the recorder or
  // be detached first.
  if (world_) world_->service<Input>().setFeedListener({});
  world_ = nullptr;
}

void InputRecorder::appMoved(bool toBackground) {
  if (!world_) return;
  out_ << "at " << nextFrame() << (toBackground ? " app background\n" : " app foreground\n");
  out_.flush();
}

void InputRecorder::comment(const std::string& text) {
  // Keep the text to one line: the script parser drops a comment only up to the newline.
  out_ << "# " << text << '\n';
  out_.flush();
}

long long InputRecorder::nextFrame() const {
  // Needs an attached world. With 41 frames counted, an event is written as "at 42", the same
  // numbering the headless runner uses when it feeds a script.
  return world_->time().frameCount + 1;
}

std::string InputRecorder::line(long long frame, const Input::Fed& fed) {
  std::string out = "at " + std::to_string(frame);
  switch (fed.kind) {
    case Input::Fed::PointerDown:
      out += " pointer down";
      appendPoint(out, fed.position);
      break;
    case Input::Fed::PointerMove:
      out += " pointer move";
      appendPoint(out, fed.position);
      break;
    case Input::Fed::PointerUp:
      out += " pointer up";
      break;
    case Input::Fed::Key:
      out += " key " + std::to_string(fed.key);
      break;
    case Input::Fed::Touch:
      // Any phase other than began or ended is written as moved.
      out += fed.phase == TouchPhase::Began   ? " touch began "
             : fed.phase == TouchPhase::Ended ? " touch ended "
                                              : " touch moved ";
      out += std::to_string(fed.touchId);
      appendPoint(out, fed.position);
      break;
  }
  return out;
}

}  // namespace td
