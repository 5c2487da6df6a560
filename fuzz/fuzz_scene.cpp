// libFuzzer target for the scene and template loader. The input is a JSON document: a scene when it
// has "objects", else a template that is then instantiated. Either it loads, or it is refused with one
// line naming the file; any other exception, a crash or a hang is a finding. Templates that it names
// come from the shipped content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "game/register_all_types.h"
#include "platform/core/world.h"

namespace {

void refusedWithOneLine(const std::exception& e, const char* file) {
  const std::string what = e.what();
  if (what.find('\n') != std::string::npos || what.rfind(file, 0) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(data, data + size);
  } catch (const nlohmann::json::exception&) {
    return 0;  // not JSON at all: the loader never sees it
  }
  td::World::Options options;
  options.contentDir = TUGDOLL_CONTENT_DIR;
  td::World world(options);
  registerAllTypes(world.types());
  const bool scene = doc.is_object() && doc.contains("objects");
  try {
    if (scene) {
      world.loadSceneFromJson(doc, "Fuzz", 0, "content/scenes/fuzz.json");
    } else {
      td::Template& t = world.addTemplate("fuzz", doc, "content/templates/fuzz.json");
      world.instantiate(t, {});
    }
  } catch (const td::ContentError& e) {
    refusedWithOneLine(e, scene ? "content/scenes/fuzz.json" : "content/");
  }
  return 0;
}
