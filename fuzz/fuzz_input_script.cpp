// libFuzzer target for the headless input scripts. Any text is either refused with one line that
// names the file and the line, or read into events in frame order that feed a world's input; a tap
// that cannot land is refused the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/backend/headless/input_script.h"
#include "platform/core/world.h"

namespace {

void expectOneLine(const td::InputScriptError& e) {
  const std::string what = e.what();
  if (what.rfind("fuzz.txt:", 0) != 0 || what.find('\n') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  td::InputScript script;
  try {
    script = td::InputScript::parse(text, "fuzz.txt");
  } catch (const td::InputScriptError& e) {
    expectOneLine(e);
    return 0;
  }
  const auto& events = script.events();
  for (std::size_t i = 1; i < events.size(); ++i)
    if (events[i - 1].frame > events[i].frame) std::abort();
  td::World world;
  td::Input& input = world.service<td::Input>();
  // Taps land on names of even length and miss the others, as objects that are or are not there.
  const auto locate = [](const std::string& name) {
    if (name.size() % 2 != 0) throw std::runtime_error("no active object of that name");
    return td::Vec2{100, 100};
  };
  // The first frames of the script, each with the events it names.
  try {
    for (std::size_t i = 0; i < events.size() && i < 64; ++i) {
      script.feed(events[i].frame, input, &world, locate);
      world.frame(1.0 / 60);
    }
  } catch (const td::InputScriptError& e) {
    expectOneLine(e);
  }
  return 0;
}
