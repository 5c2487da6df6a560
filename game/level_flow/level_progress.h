// LevelProgress: which levels the build list holds and how far the player has come. The furthest level
// reached is kept in the key-value preferences, so the saved game-state record keeps its layout.
#pragma once

#include "platform/core/system.h"

namespace td {
class World;
}  // namespace td

class LevelProgress final : public td::System {
 public:
  static constexpr td::ServicePlace kPlace = td::ServicePlace::Library;
  /// The preference holding the build index of the furthest level reached.
  static constexpr const char* kFurthestKey = "FurthestLevelReached";

  explicit LevelProgress(td::World& world) : world_(world) {}
  /// The world's progress, made on first use.
  static LevelProgress& of(td::World& w);

  /// Build index of the scene named "Level 1" (where the levels start when there is none).
  int firstLevel() const;
  /// Build index of the last level: the end of the unbroken run of build indices from the first level;
  /// -1 when the build list holds no first level.
  int lastLevel() const;
  /// The build list holds a level (a scene after the menus) at this index.
  bool isLevel(int buildIndex) const;
  /// Where finishing the level at `buildIndex` leads: the level after it, or the level itself when it is
  /// the last one, so that a saved game never names a scene that does not exist.
  int levelAfter(int buildIndex) const;

  /// Build index of the furthest level the player may open: the first level at least, and never past
  /// the last one; -1 without levels.
  int furthestReached();
  /// The player has reached the level at `buildIndex` (entered it, or finished the one before).
  void reached(int buildIndex);

 private:
  td::World& world_;
};
