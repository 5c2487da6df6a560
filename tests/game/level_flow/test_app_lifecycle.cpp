// Leaving the app (another window focused, a phone's home button) and coming back, in the real game.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/level_flow/game_manager.h"
#include "platform/audio/audio_service.h"
#include "tests/support/game_world.h"

namespace fs = std::filesystem;

namespace {

// Takes a running level and the menu through the engine's background and foreground calls, then
// checks the save file, the session's pause flag, the time scale, the pause panel and the recorded
// sound state. Each test removes the save after its scene is up, so a file found later was written
// by the leaving itself. pausePanelShown is also false when the scene has no GameManager or the
// manager has no panel.
bool pausePanelShown(gametest::GameWorld& w) {
  const GameManager* gm = w->findObjectOfType<GameManager>();
  return gm && gm->GamePauseUI && gm->GamePauseUI->activeInHierarchy();
}

TEST(AppLifecycle, LeavingALevelPausesItWithItsPanelHoldsTheSoundAndSavesAtOnce) {
  gametest::GameWorld w;
  ASSERT_TRUE(w.enterFromMenu("Level 1")) << w->failure();
  const fs::path save = w.dataDir() / "GameData" / "cardata";
  fs::remove(save);
  td::AudioService& audio = w->service<td::AudioService>();
  ASSERT_TRUE(audio.recorder());

  w->enterBackground();
  EXPECT_TRUE(fs::exists(save)) << "nothing was saved on the way out";
  EXPECT_TRUE(w.session().GameIsPaused);
  EXPECT_EQ(w->time().timeScale, 0);
  EXPECT_TRUE(pausePanelShown(w));
  EXPECT_TRUE(audio.recorder()->paused());

  w->enterForeground();
  // Two frames run so that anything that would lift the pause on the return has had its turn
  // before the checks.
  w.frames(2);
  EXPECT_FALSE(audio.recorder()->paused());
  EXPECT_TRUE(w.session().GameIsPaused) << "the level went on by itself; the player resumes it";
  EXPECT_TRUE(pausePanelShown(w));

  // Leaving again while paused keeps the one pause.
  w->enterBackground();
  w->enterForeground();
  EXPECT_TRUE(w.session().GameIsPaused);
}

TEST(AppLifecycle, LeavingTheMenuSavesAndHoldsTheSoundWithoutAPause) {
  gametest::GameWorld w;
  w.openMenu();
  w.frames(2);
  const fs::path save = w.dataDir() / "GameData" / "cardata";
  fs::remove(save);
  w->enterBackground();
  EXPECT_TRUE(fs::exists(save));
  EXPECT_FALSE(w.session().GameIsPaused);
  EXPECT_TRUE(w->service<td::AudioService>().recorder()->paused());
  w->enterForeground();
  EXPECT_FALSE(w->service<td::AudioService>().recorder()->paused());
}

}  // namespace
