// Reading content files: the build list, scenes and templates, with errors that name the file, the
// object path and the field.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/core/template.h"

namespace td {

class World;
struct SceneEntry;

class SceneLoader {
 public:
  /// Parses content/<relPath>; a missing file or bad JSON is a ContentError.
  static nlohmann::json readFile(World& world, const std::string& relPath);
  static std::vector<SceneEntry> readBuildList(World& world);
  /// Builds the scene's objects, resolves references, then runs the handlers of every object.
  static void buildScene(World& world, const nlohmann::json& doc, const std::string& file);
  static std::unique_ptr<Template> buildTemplate(World& world, const std::string& name,
                                                 const nlohmann::json& doc, const std::string& file);
  /// Sets a component's fields from a content object (everything except "type" and "enabled").
  static void readComponentFields(Component& c, const nlohmann::json& j, LoadContext& ctx);

 private:
  static std::unique_ptr<Object> buildObject(World& world, const nlohmann::json& j, LoadContext& ctx,
                                             const std::string& parentPath);
  static void readComponents(Object& o, const nlohmann::json& list, LoadContext& ctx, bool onCopy);
  static void markPrototype(Object& o);
};

}  // namespace td
