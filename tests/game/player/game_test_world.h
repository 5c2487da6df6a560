// A headless world for the game's behaviour tests: every component class registered, the real content
// folder, a throwaway save folder, the process-wide game flags reset, and small frame helpers.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "game/level_flow/game_manager.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "game/persistence/binary_serializer.h"
#include "game/player/bubble.h"
#include "game/player/car_script.h"
#include "game/player/joint_break.h"
#include "game/register_game_types.h"
#include "platform/audio/register_audio_types.h"
#include "platform/core/scene_loader.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/register.h"
#include "platform/render/camera.h"
#include "platform/render/register_render_types.h"
#include "platform/ui/register_ui_types.h"

namespace gametest {

inline constexpr double kFrame = 0.02;

class GameWorld {
 public:
  explicit GameWorld(uint64_t seed = 1) {
    char tmpl[] = "/tmp/tugdoll-gametest-XXXXXX";
    if (mkdtemp(tmpl)) saves_ = tmpl;
    BinarySerializer::persistentDataPath = saves_.string();
    resetFlags();
    td::World::Options o;
    o.contentDir = TUGDOLL_CONTENT_DIR;
    o.seed = seed;
    world_ = std::make_unique<td::World>(o);
    td::registerRenderTypes(world_->types());
    td::registerUiTypes(world_->types());
    td::registerPhysicsTypes(world_->types());
    td::registerAudioTypes(world_->types());
    registerGameTypes(world_->types());
  }
  ~GameWorld() {
    world_.reset();
    resetFlags();
    BinarySerializer::persistentDataPath.clear();
    std::error_code ec;
    std::filesystem::remove_all(saves_, ec);
  }
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  /// The flags that outlive scenes; every test starts from the values of a fresh run of the app.
  static void resetFlags() {
    JointBreak::KillPlayer = false;
    GameManager::GameIsPaused = false;
    bubble::isBubbleEnabled = false;
    CarScript::_isCarEnabled = false;
    CarScript::_howLongItWillStay = 0;
  }

  td::World& operator*() { return *world_; }
  td::World* operator->() { return world_.get(); }
  td::World& world() { return *world_; }
  td::Input& input() { return world_->service<td::Input>(); }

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
  void frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) world_->frame(dt);
  }
  void seconds(double s, double dt = kFrame) { frames(static_cast<int>(s / dt + 0.5), dt); }

  /// The pointer goes down at a screen point (pixels, origin top left) and stays held.
  void press(td::Vec2 topLeft = {960, 540}) { input().feedPointerDown(topLeft); }
  void release() { input().feedPointerUp(); }
  /// Holds the pointer at a world point, as the main camera shows it.
  void holdAt(td::Vec2 worldPoint) {
    const td::Vec3 s = td::Camera::main(*world_)->worldToScreenPoint({worldPoint.x, worldPoint.y, 0});
    const td::Vec2 topLeft{s.x, input().screenSize().y - s.y};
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

 private:
  std::filesystem::path saves_;
  std::unique_ptr<td::World> world_;
};

}  // namespace gametest
