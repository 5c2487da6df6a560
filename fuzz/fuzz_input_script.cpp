// libFuzzer target for the headless input scripts. Any text is either refused with one line that
// names the file and the line, or read into events in frame order that feed a world's input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/backend/headless/input_script.h"
#include "platform/core/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  td::InputScript script;
  try {
    script = td::InputScript::parse(text, "fuzz.txt");
  } catch (const td::InputScriptError& e) {
    const std::string what = e.what();
    if (what.rfind("fuzz.txt:", 0) != 0 || what.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  const auto& events = script.events();
  for (std::size_t i = 1; i < events.size(); ++i)
    if (events[i - 1].frame > events[i].frame) std::abort();
  td::World world;
  td::Input& input = world.service<td::Input>();
  // The first frames of the script, each with the events it names.
  for (std::size_t i = 0; i < events.size() && i < 64; ++i) {
    script.feed(events[i].frame, input, &world);
    world.frame(1.0 / 60);
  }
  return 0;
}
