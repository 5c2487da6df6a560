// A headless world for the game's behaviour tests: every component class registered, the real content
// folder, a throwaway save folder, and small frame helpers. The game's flags live in the world's
// session, so every test starts from the values of a fresh run of the app.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "game/persistence/behaviours/persistance_manager.h"
#include "game/persistence/binary_serializer.h"
#include "game/register_all_types.h"
#include "game/session/game_session.h"
#include "platform/backend/headless/headless_runner.h"
#include "platform/core/scene_loader.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_service.h"
#include "tests/support/temp_dir.h"

namespace gametest {

inline constexpr double kFrame = 0.02;
/// The character's layers as content/physics.json names them: "Character" and "CharacterInBubble".
inline constexpr int kCharacterLayer = 9;
inline constexpr int kBubbleLayer = 14;

class GameWorld {
 public:
  explicit GameWorld(uint64_t seed = 1) {
    BinarySerializer::persistentDataPath = saves_.path().string();
    // Tests read the save files right after the game saves, as the headless runner does.
    PersistanceManager::waitForEachSave = true;
    td::World::Options o;
    o.contentDir = TUGDOLL_CONTENT_DIR;
    o.seed = seed;
    world_ = std::make_unique<td::World>(o);
    registerAllTypes(world_->types());
  }
  ~GameWorld() {
    world_.reset();
    BinarySerializer::persistentDataPath.clear();
    PersistanceManager::waitForEachSave = false;
  }
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  td::World& operator*() { return *world_; }
  td::World* operator->() { return world_.get(); }
  td::World& world() { return *world_; }
  td::Input& input() { return world_->service<td::Input>(); }
  GameSession& session() { return GameSession::of(*world_); }

  void load(const nlohmann::json& scene, int buildIndex = 3, const std::string& name = "Level 1") {
    world_->loadSceneFromJson(scene, name, buildIndex);
  }
  /// The shipped build list and the main menu at build index 0, as the app opens; the menu leaves the
  /// persistent object behind for the levels.
  void openMenu() {
    world_->loadBuildList();
    const td::SceneEntry* menu = world_->sceneByIndex(0);
    if (!menu) throw std::runtime_error("content/build.json: no scene at build index 0");
    world_->loadSceneFromJson(td::SceneLoader::readFile(*world_, menu->file), menu->name, 0,
                              "content/" + menu->file);
  }
  /// Opens a level of the build list as a player does: the main menu first, then the level by name,
  /// started. False with the world's failure when that fails.
  bool enterFromMenu(const std::string& level) {
    openMenu();
    world_->loadScene(level);
    frames(2);
    return !world_->failed();
  }
  void frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) world_->frame(dt);
  }
  void seconds(double s, double dt = kFrame) { frames(static_cast<int>(s / dt + 0.5), dt); }
  /// Runs `frames` frames from here as a headless run does, with the input script (whose frame numbers
  /// count the frames of the whole run); the trace is dropped.
  td::HeadlessResult runScript(const std::string& script, long long frames,
                               const std::string& name = "test.txt") {
    td::HeadlessOptions o;
    o.frames = frames;
    o.dt = kFrame;
    o.input = td::InputScript::parse(script, name);
    std::ostringstream trace;
    return td::HeadlessRunner::run(*world_, o, trace);
  }

  /// The pointer goes down at a screen point (pixels, origin top left) and stays held.
  void press(td::Vec2 topLeft = {960, 540}) { input().feedPointerDown(topLeft); }
  void release() { input().feedPointerUp(); }
  /// A press at a screen point, released on the next frame, as a finger's tap.
  void tap(td::Vec2 topLeft) {
    press(topLeft);
    frames(1);
    release();
    frames(1);
  }
  /// Where the main camera shows a world point, in the top-left pixels that input is fed in.
  td::Vec2 screenOf(td::Vec2 worldPoint) {
    const td::Vec3 s = td::Camera::main(*world_)->worldToScreenPoint({worldPoint.x, worldPoint.y, 0});
    return {s.x, input().screenSize().y - s.y};
  }
  /// The centre of a laid-out interface object, in the same pixels; fails the test when it is not shown.
  td::Vec2 screenOf(const td::Object& ui) {
    td::UiNode n;
    float s = 1;
    EXPECT_TRUE(world_->service<td::UiService>().layoutOf(ui, n, s)) << ui.path();
    const td::Vec2 c = n.toCanvas.apply(n.local.center()) * s;
    return {c.x, input().screenSize().y - c.y};
  }
  /// Holds the pointer (or moves the held pointer) over a world point, as the main camera shows it.
  void holdAt(td::Vec2 worldPoint) {
    const td::Vec2 topLeft = screenOf(worldPoint);
    if (input().pointerHeld())
      input().feedPointerMove(topLeft);
    else
      input().feedPointerDown(topLeft);
  }

  td::Object& obj(const std::string& path) {
    td::Object* o = world_->find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  template <class T>
  T& get(const std::string& path) {
    T* c = obj(path).getComponent<T>();
    if (!c) throw std::runtime_error("no component on " + path);
    return *c;
  }

  /// The persistent object with its saved record, as the main menu leaves it for a level.
  static nlohmann::json persistentObject() {
    return nlohmann::json::parse(R"({"name": "GameData", "components": [{"type": "PersistanceManager"}]})");
  }

  /// The names of a character's parts that came off (a part whose joint broke loses its tag).
  static std::string detached(const td::Object& character) {
    std::string out;
    for (auto& part : character.children())
      if (!part->compareTag("Player")) out += (out.empty() ? "" : " ") + part->name();
    return out;
  }
  /// The data folder: the saves go into its GameData.
  const std::filesystem::path& dataDir() const { return saves_.path(); }

 private:
  testsupport::TempDir saves_{"gametest"};
  std::unique_ptr<td::World> world_;
};

}  // namespace gametest
