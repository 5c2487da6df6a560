/*
 * Turns a GameSetup into a world ready for its first frame, in a fixed order: check the folders,
 * make the world, register the component types, point the save store at the data folder, run the
 * caller's hook, read the build list, then load scenes. Content and storage errors from these
 * steps come out as SetupError. The save store's path and log sink are shared by the whole
 * process, and the sink holds a bare pointer to the world, so it is valid only while that world
 * exists.
 */
#include "apps/tugdoll/game_setup.h"

#include <charconv>
#include <filesystem>

#include "game/persistence/binary_serializer.h"
#include "game/register_all_types.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/storage_error.h"

namespace {

// An argument is an index only if from_chars consumes all of it: "3" is looked up as build index 3
// and never as a name, while "3b", an empty text or a number too large for int is looked up as a
// name.
const td::SceneEntry& sceneFromArgument(const td::World& world, const std::string& arg) {
  int index = 0;
  auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), index);
  if (ec == std::errc() && end == arg.data() + arg.size()) {
    if (const td::SceneEntry* e = world.sceneByIndex(index)) return *e;
    throw SetupError("--scene " + arg + ": content/build.json has no scene at build index " + arg);
  }
  if (const td::SceneEntry* e = world.sceneByName(arg)) return *e;
  throw SetupError("--scene " + arg + ": content/build.json has no scene named \"" + arg + "\"");
}

}  // namespace

std::unique_ptr<td::World> makeGameWorld(const GameSetup& setup) {
  std::error_code ec;
  // A reader without a folder (a phone's package) has no folder to look for.
  const bool folder = !setup.content || !setup.content->root().empty();
  if (folder && !std::filesystem::is_directory(setup.contentDir, ec))
    throw SetupError("no content folder at " + setup.contentDir + " (give one with --content DIR)");

  std::filesystem::path dataDir;
  try {
    dataDir = td::resolveDataDirectory(setup.dataDir ? std::optional<std::filesystem::path>(*setup.dataDir)
                                                     : std::nullopt);
  } catch (const td::StorageError& e) {
    throw SetupError(std::string("--data-dir: ") + e.what());
  }
  // A folder that does not exist yet is accepted; only an existing path that is something else is
  // refused.
  if (std::filesystem::exists(dataDir, ec) && !std::filesystem::is_directory(dataDir, ec))
    throw SetupError("--data-dir: " + dataDir.string() + " is not a folder");

  td::World::Options options;
  options.contentDir = setup.contentDir;
  options.content = setup.content;
  options.seed = setup.seed;
  auto world = std::make_unique<td::World>(options);
  registerAllTypes(world->types());
  world->service<td::Input>().setScreenSize(setup.screen);

  // Set before the hook runs, because the window's hook opens its log file in this folder.
  BinarySerializer::persistentDataPath = dataDir.string();
  td::World* w = world.get();
  BinarySerializer::SetLogSink([w](std::string_view line) { w->log().write(line); });
  if (setup.beforeFirstScene) setup.beforeFirstScene(*world);

  try {
    world->loadBuildList();
  } catch (const td::ContentError& e) {
    tearDownGame();
    throw SetupError(e.what());
  }
  return world;
}

void loadGameScene(td::World& world, const td::SceneEntry& entry) {
  try {
    world.loadSceneFromJson(td::SceneLoader::readFile(world, entry.file), entry.name, entry.index,
                            "content/" + entry.file);
  } catch (const td::ContentError& e) {
    throw SetupError(e.what());
  }
  if (world.failed()) throw SetupError(world.failure());
}

std::unique_ptr<td::World> setUpGame(const GameSetup& setup) {
  auto world = makeGameWorld(setup);
  try {
    const td::SceneEntry* first = world->sceneByIndex(0);
    if (!first) throw SetupError("content/build.json: no scene at build index 0, where the game starts");
    // Resolved before any scene loads, so a bad --scene fails without the first scene having been
    // created.
    const td::SceneEntry* then = setup.scene ? &sceneFromArgument(*world, *setup.scene) : nullptr;
    loadGameScene(*world, *first);
    if (then) world->loadScene(then->index);
  } catch (...) {
    tearDownGame();
    throw;
  }
  return world;
}

void tearDownGame() {
  BinarySerializer::SetLogSink({});
}
