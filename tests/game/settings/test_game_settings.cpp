// The settings panel in the real game: from the menu and the pause panel, onto the mixer and the display,
// and kept for the next run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/level_flow/game_manager.h"
#include "game/level_flow/level_progress.h"
#include "game/settings/game_settings.h"
#include "platform/audio/audio_service.h"
#include "platform/core/display.h"
#include "platform/storage/preferences.h"
#include "platform/ui/text.h"
#include "tests/support/game_world.h"

namespace fs = std::filesystem;

namespace {

// Works the settings panel by tapping its buttons on the screen, then reads the outcome from the
// audio and display services or from the preferences file on disk. Each GameWorld stands for one
// run of the game with its own data folder, so a setting reaches another run only if the file is
// copied across. The panel sits at a different path in the menu than in a level, while settings()
// finds it by type in either.
void tap(gametest::GameWorld& w, const std::string& path) {
  w.tap(w.screenOf(w.obj(path)));
}

GameSettings& settings(gametest::GameWorld& w) {
  GameSettings* s = w->findObjectOfType<GameSettings>();
  if (!s) throw std::runtime_error("no GameSettings in the scene");
  return *s;
}

TEST(GameSettings, ThePanelOfTheMenuChangesTheMixerAndTheDisplayAndTheNextRunKeepsThem) {
  fs::path kept;
  testsupport::TempDir between{"settings"};
  {
    gametest::GameWorld w;
    w.openMenu();
    w.frames(2);
    tap(w, "SettingsCanvas/SettingsButton");
    ASSERT_TRUE(settings(w).panel->activeInHierarchy());
    // Each tap takes 0.1 off a full volume: three leave music at 0.7, the single one below leaves
    // effects at 0.9.
    for (int i = 0; i < 3; ++i) tap(w, "Settings/Panel/Box/Music/Down");
    tap(w, "Settings/Panel/Box/Effects/Down");
    tap(w, "Settings/Panel/Box/Mute");
    tap(w, "Settings/Panel/Box/Fullscreen");
    td::AudioService& audio = w->service<td::AudioService>();
    EXPECT_FLOAT_EQ(audio.volume(td::AudioCategory::Music), 0.7f);
    EXPECT_FLOAT_EQ(audio.volume(td::AudioCategory::Effects), 0.9f);
    EXPECT_TRUE(audio.muted());
    EXPECT_TRUE(w->service<td::Display>().fullscreen());
    EXPECT_EQ(w.get<td::Text>("Settings/Panel/Box/Mute/Label").text(), "Sound: off");
    tap(w, "Settings/Panel/Box/Close");
    EXPECT_FALSE(settings(w).panel->activeInHierarchy());
    // Copied while the first world is still alive, so the settings must be on disk by now rather
    // than written at shutdown.
    fs::copy_file(w.dataDir() / td::Preferences::kFileName, between / td::Preferences::kFileName);
  }
  gametest::GameWorld next;
  // The file has to be in place before the menu opens, since that is when the kept settings are
  // expected to be read.
  fs::copy_file(between / td::Preferences::kFileName, next.dataDir() / td::Preferences::kFileName);
  next.openMenu();
  next.frames(1);
  td::AudioService& audio = next->service<td::AudioService>();
  EXPECT_FLOAT_EQ(audio.volume(td::AudioCategory::Music), 0.7f);
  EXPECT_FLOAT_EQ(audio.volume(td::AudioCategory::Effects), 0.9f);
  EXPECT_TRUE(audio.muted());
  EXPECT_TRUE(next->service<td::Display>().fullscreen());
}

TEST(GameSettings, ASettingAndTheProgressMadeAfterItAreBothKept) {
  gametest::GameWorld w;
  w.enterFromMenu("Level 1");
  settings(w).MusicDown();
  // Both writers share one file: if this one saved from an older copy, the volume just lowered
  // would be lost.
  LevelProgress::of(*w).reached(4);
  const td::Preferences file(w.dataDir() / td::Preferences::kFileName);
  // The fallback 1 differs from the expected 0.9, so a missing key fails the check.
  EXPECT_FLOAT_EQ(file.getFloat(GameSettings::kMusicKey, 1), 0.9f);
  EXPECT_EQ(file.getInt(LevelProgress::kFurthestKey), 4);
}

TEST(GameSettings, ThePausePanelOpensThemAndTheLevelStaysPaused) {
  gametest::GameWorld w;
  ASSERT_TRUE(w.enterFromMenu("Level 1")) << w->failure();
  w->findObjectOfType<GameManager>()->Pause();
  w.frames(1);
  tap(w, "LevelControls/PanelCanvas/PausePanel/Panel/SettingsButton");
  ASSERT_TRUE(settings(w).panel->activeInHierarchy());
  tap(w, "LevelControls/Settings/Panel/Box/Music/Up");  // already at the top
  EXPECT_FLOAT_EQ(w->service<td::AudioService>().volume(td::AudioCategory::Music), 1);
  tap(w, "LevelControls/Settings/Panel/Box/Close");
  EXPECT_FALSE(settings(w).panel->activeInHierarchy());
  // Closing the settings returns to the pause and must not resume the level.
  EXPECT_TRUE(w.session().GameIsPaused);
}

TEST(GameSettings, ADamagedOrHandEditedFileGivesUsableSettings) {
  struct Case {
    const char* file;
    float music;
  };
  // Numbers out of range are clamped, 7 to 1 and -2 to 0; a value of the wrong type or an
  // unreadable file gives the default 1.
  const Case cases[] = {
      {R"({"musicVolume": {"float": 7}})", 1},
      {R"({"musicVolume": {"float": -2}})", 0},
      {R"({"musicVolume": {"string": "loud"}})", 1},
      {"not json", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    gametest::GameWorld w;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // menu opens.
    std::ofstream(w.dataDir() / td::Preferences::kFileName) << c.file;
    w.openMenu();
    w.frames(1);
    EXPECT_FLOAT_EQ(w->service<td::AudioService>().volume(td::AudioCategory::Music), c.music);
    EXPECT_FALSE(w->failed()) << w->failure();
  }
}

}  // namespace
