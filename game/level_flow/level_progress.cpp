/*
 * Answers which build indices are levels by probing the world's scene list on each call, and
 * tracks progress in the preferences. GameManager reports a level through reached when it starts
 * and asks levelAfter where to go next.
 */
#include "game/level_flow/level_progress.h"

#include <string>

#include "game/persistence/behaviours/persistance_manager.h"
#include "game/session/game_session.h"
#include "game/session/scenes.h"
#include "platform/core/world.h"
#include "platform/storage/preferences.h"

LevelProgress& LevelProgress::of(td::World& w) {
  return w.service<LevelProgress>();
}

int LevelProgress::firstLevel() const {
  const td::SceneEntry* first = world_.sceneByName(scenes::kFirstLevel);
  return first ? first->index : scenes::kFirstLevelIndex;
}

int LevelProgress::lastLevel() const {
  int last = firstLevel();
  // Without this test the loop below would report a first level that the build does not hold.
  if (!world_.sceneByIndex(last)) return -1;
  while (world_.sceneByIndex(last + 1)) ++last;
  return last;
}

bool LevelProgress::isLevel(int buildIndex) const {
  return buildIndex >= scenes::kFirstLevelIndex && world_.sceneByIndex(buildIndex);
}

int LevelProgress::levelAfter(int buildIndex) const {
  return isLevel(buildIndex + 1) ? buildIndex + 1 : buildIndex;
}

int LevelProgress::furthestReached() {
  const int first = firstLevel();
  const int last = lastLevel();
  if (last < 0) return -1;
  td::Preferences* prefs = GameSession::of(world_).preferences();
  int furthest = prefs ? prefs->getInt(kFurthestKey, first) : first;
  // A save from before the preference existed still opens the level it continues from.
  if (auto* pm = PersistanceManager::Instance(world_))
    if (pm->carData.LevelIndex > furthest) furthest = pm->carData.LevelIndex;
  // Clamps both stored values to the build. With levels 3 to 8, a preference of 5 and a saved
  // LevelIndex of 12 give 12, which becomes 8.
  if (furthest < first) return first;
  return furthest > last ? last : furthest;
}

void LevelProgress::reached(int buildIndex) {
  if (!isLevel(buildIndex)) return;
  td::Preferences* prefs = GameSession::of(world_).preferences();
  // The stored value only ever rises here. hasKey is asked first so that a missing key is written
  // whatever getInt would return for it.
  if (!prefs || (prefs->hasKey(kFurthestKey) && prefs->getInt(kFurthestKey) >= buildIndex)) return;
  prefs->setInt(kFurthestKey, buildIndex);
}
