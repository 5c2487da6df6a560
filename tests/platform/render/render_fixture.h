// Small worlds for the rendering and interface tests: the real content folder (for its sprites), the
// engine's rendering types, scenes given as JSON text.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/register_render_types.h"
#include "platform/render/render_service.h"

namespace rendertest {

inline std::unique_ptr<td::World> makeWorld(uint64_t seed = 1) {
  td::World::Options o;
  o.contentDir = TUGDOLL_CONTENT_DIR;
  o.seed = seed;
  auto w = std::make_unique<td::World>(o);
  td::registerRenderTypes(w->types());
  return w;
}

inline void load(td::World& w, const std::string& sceneJson) {
  w.loadSceneFromJson(nlohmann::json::parse(sceneJson), "Test", 0);
}

/// The message of the content error that loading this scene raises, "" when it loads.
inline std::string loadError(td::World& w, const std::string& sceneJson) {
  try {
    load(w, sceneJson);
  } catch (const td::ContentError& e) {
    return e.what();
  }
  return {};
}

inline const td::DrawList& drawn(td::World& w) {
  return w.service<td::RenderService>().drawList();
}

}  // namespace rendertest
