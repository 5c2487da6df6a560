// The level select: reached from the main menu, it opens the levels up to the furthest one reached and
// locks the rest, also the ones the build list does not hold yet; the back key returns to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/level_flow/level_progress.h"
#include "game/menu/level_select_manager.h"
#include "platform/storage/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "tests/support/game_world.h"

namespace {

using gametest::GameWorld;

td::Preferences prefs() {
  return td::Preferences(std::filesystem::path(BinarySerializer::persistentDataPath) /
                         td::Preferences::kFileName);
}

/// Runs the script from the main menu of the shipped content.
td::HeadlessResult run(GameWorld& w, const std::string& script, long long frames) {
  w.openMenu();
  return w.runScript(script, frames, "levels.txt");
}

/// The level numbers whose buttons can be pressed, with the lock shown on every other one.
std::vector<int> openButtons(GameWorld& w) {
  auto* select = w->findObjectOfType<LevelSelectManager>();
  EXPECT_NE(select, nullptr);
  std::vector<int> open;
  if (!select) return open;
  for (int n = 1; n <= select->LevelCount; ++n) {
    td::Object* b = select->buttonOf(n);
    if (!b) {
      ADD_FAILURE() << "no button for level " << n;
      continue;
    }
    const bool pressable = b->getComponent<td::Button>()->interactable;
    EXPECT_EQ(b->findChild("Lock")->activeSelf(), !pressable) << "level " << n;
    if (pressable) open.push_back(n);
  }
  return open;
}

TEST(LevelSelect, OpensTheLevelsUpToTheFurthestReachedThatTheBuildListHolds) {
  struct Case {
    const char* what;
    int furthest;    // the preference; 0 leaves it unset
    int savedLevel;  // LevelIndex of the game-state record
    std::vector<int> open;
    std::vector<int> continues;  // marked as the level to continue from
  };
  // The level to continue from shows as such; Level 1 is at build index 3.
  const auto continuing = [](GameWorld& w) {
    std::vector<int> marked;
    auto* select = w->findObjectOfType<LevelSelectManager>();
    for (int n = 1; select && n <= select->LevelCount; ++n)
      if (select->buttonOf(n)->getComponent<td::Image>()->sprite() == select->_continueSprite)
        marked.push_back(n);
    return marked;
  };
  // The shipped build list holds Level 1 to Level 25 (build indices 3 to 27).
  std::vector<int> all;
  for (int n = 1; n <= 25; ++n) all.push_back(n);
  const Case cases[] = {
      {"a fresh game", 0, 3, {1}, {1}},
      {"level 2 reached", 4, 3, {1, 2}, {1}},
      {"the last level reached", 27, 3, all, {1}},
      {"reached past the build list", 99, 3, all, {1}},
      {"a save from before the preference", 0, 4, {1, 2}, {2}},
      {"a save naming a scene past the build list", 0, 28, all, {}},
      {"a damaged preference below the first level", -5, 3, {1}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameWorld w;
    if (c.furthest != 0) prefs().setInt(LevelProgress::kFurthestKey, c.furthest);
    CarIndexData saved;
    saved.LevelIndex = c.savedLevel;
    BinarySerializer::Save(saved, "cardata");
    const td::HeadlessResult r = run(w, "at 3 tap LevelsButton\n", 6);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(w->activeSceneIndex(), 2);
    EXPECT_EQ(w->activeSceneName(), "Levels");
    EXPECT_EQ(openButtons(w), c.open);
    EXPECT_EQ(continuing(w), c.continues);
  }
}

TEST(LevelSelect, ALockedLevelStaysShutAndAnOpenOneLoads) {
  GameWorld w;
  // Levels 2, 3 and 25 are locked in a fresh game: none opens, nothing fails.
  const td::HeadlessResult r =
      run(w, "at 3 tap LevelsButton\nat 6 tap Level2\nat 8 tap Level3\nat 10 tap Level25\n", 12);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(w->activeSceneIndex(), 2);
  w->findObjectOfType<LevelSelectManager>()->OpenLevel(1);
  w.frames(2);
  EXPECT_FALSE(w->failed()) << w->failure();
  EXPECT_EQ(w->activeSceneName(), "Level 1");
}

TEST(LevelSelect, TheBackKeyReturnsToTheMainMenu) {
  GameWorld w;
  const td::HeadlessResult r = run(w, "at 3 tap LevelsButton\nat 6 key 27\n", 8);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(w->activeSceneIndex(), 0);
}

// With all 25 levels in the build list, the screen opens them by number.
TEST(LevelSelect, WithTheFullCourseEachButtonOpensItsBuildIndex) {
  GameWorld w;
  w.openMenu();
  // The menu has opened the run's preferences: what the game keeps goes through the same store.
  GameSession::of(*w).preferences()->setInt(LevelProgress::kFurthestKey, 12);
  w->loadScene(2);
  w.frames(2);
  ASSERT_EQ(w->activeSceneIndex(), 2);
  std::vector<int> want;
  for (int n = 1; n <= 10; ++n) want.push_back(n);
  EXPECT_EQ(openButtons(w), want);
  w->findObjectOfType<LevelSelectManager>()->OpenLevel(10);
  w.frames(2);
  EXPECT_FALSE(w->failed()) << w->failure();
  EXPECT_EQ(w->activeSceneIndex(), 12);
  EXPECT_EQ(LevelProgress::of(*w).lastLevel(), 27);
}

TEST(LevelSelect, AScreenWithoutItsButtonTemplateIsOneClearError) {
  GameWorld w;
  w.load(nlohmann::json::parse(R"({"objects": [
    {"name": "LevelSelect", "components": [{"type": "LevelSelectManager", "LevelCount": 3}]}]})"),
         2, "Levels");
  w.frames(1);
  ASSERT_TRUE(w->failed());
  EXPECT_EQ(w->failure(), "LevelSelectManager on 'LevelSelect': _buttonTemplate and _grid must be set");
}

}  // namespace
