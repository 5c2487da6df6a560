// Setting up one run of the game, the same for the window and the headless runner: the world with every
// component class, the screen, the data directory, the build list and the first scene.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/core/math.h"
#include "platform/core/world.h"

/// A bad argument or unusable content before the first frame; one line.
class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GameSetup {
  std::string contentDir;
  /// Reads the content; none: plain files under `contentDir`.
  std::shared_ptr<const td::ContentReader> content;
  uint64_t seed = 1;
  td::Vec2 screen{1920, 1080};
  std::optional<std::string> dataDir;  // empty: the OS per-user data folder
  std::optional<std::string> scene;    // build index or scene name, loaded after the first frame
  /// Runs on the new world before the first scene loads (the window opens the audio output here).
  std::function<void(td::World&)> beforeFirstScene;
};

/// Builds the world and loads build index 0. Throws SetupError.
std::unique_ptr<td::World> setUpGame(const GameSetup& setup);
/// The world with everything but a scene: component classes, screen, data directory, build list.
/// Throws SetupError.
std::unique_ptr<td::World> makeGameWorld(const GameSetup& setup);
/// Replaces the active scene now with the build list's `entry`, its creation handlers run. Throws
/// SetupError for bad content.
void loadGameScene(td::World& world, const td::SceneEntry& entry);
/// Undoes what setUpGame changed outside the world (the save store's log sink).
void tearDownGame();
