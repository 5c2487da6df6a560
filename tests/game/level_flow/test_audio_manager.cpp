// The music player: made once by the main menu, surviving every scene load; the blend of the main
// music in the store group and back; the extra track through its run of levels.
#include <gtest/gtest.h>

#include "game/level_flow/audio_manager.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/headless_audio_device.h"
#include "tests/support/game_world.h"

namespace {

// A scene with nothing in it, at a build index, as the levels and the store are to the music.
void enterEmpty(gametest::GameWorld& w, int buildIndex) {
  w.load(nlohmann::json::parse(R"({"objects": []})"), buildIndex, "Scene " + std::to_string(buildIndex));
}

class Music : public ::testing::Test {
 protected:
  Music() {
    w.openMenu();
    w.frames(1);
  }
  AudioManager& music() { return *AudioManager::audioInstance(*w); }
  td::AudioSource& theme() { return *music()._source1; }
  td::AudioSource& extra() { return *music()._source2; }
  size_t extraStarts() {
    auto& d = dynamic_cast<const td::HeadlessAudioDevice&>(w->service<td::AudioService>().device());
    size_t n = 0;
    for (const auto& r : d.records())
      n += r.kind == td::AudioRecord::Kind::Play && r.clip == "sounds/music_extra.wav";
    return n;
  }
  gametest::GameWorld w;
};

TEST_F(Music, OnePlayerForTheRunThatPlaysTheThemeFromTheMenuOn) {
  ASSERT_NE(AudioManager::audioInstance(*w), nullptr);
  EXPECT_TRUE(theme().isPlaying());
  EXPECT_TRUE(theme().loop());
  // Both follow the music volume of the settings, not the effects'.
  EXPECT_EQ(theme().category, td::AudioCategory::Music);
  EXPECT_EQ(extra().category, td::AudioCategory::Music);
  AudioManager* first = &music();
  w.openMenu();  // entering the menu again makes a copy, which goes at once
  w.frames(2);
  EXPECT_EQ(&music(), first);
  EXPECT_EQ(w->findObjectsOfType<AudioManager>().size(), 1u);
  EXPECT_TRUE(theme().isPlaying());
}

TEST_F(Music, SoftInTheStoreGroupAndBackElsewhereWithinOneBlend) {
  const double blend = 1 / music().TimeInterval;
  for (const int softScene : {1, 2}) {
    enterEmpty(w, softScene);
    w.seconds(blend * 0.5);
    EXPECT_LT(theme().volume(), 1.0f);
    EXPECT_GT(theme().volume(), 0.5f);
    w.seconds(blend * 0.5 + 0.05);
    EXPECT_FLOAT_EQ(theme().volume(), 0.5f);
    EXPECT_FLOAT_EQ(theme().pitch(), 0.72f);
    enterEmpty(w, 0);
    w.seconds(blend + 0.05);
    EXPECT_FLOAT_EQ(theme().volume(), 1.0f);
    EXPECT_FLOAT_EQ(theme().pitch(), 1.0f);
  }
}

TEST_F(Music, ABlendHoldsStillWhilePaused) {
  enterEmpty(w, 1);
  w.seconds(0.3);
  const float v = theme().volume(), p = theme().pitch(), progress = music().time_f1;
  w->setTimeScale(0);
  w.seconds(5);
  EXPECT_EQ(theme().volume(), v);
  EXPECT_EQ(theme().pitch(), p);
  EXPECT_EQ(music().time_f1, progress);
  w->setTimeScale(1);
}

TEST_F(Music, TheExtraTrackPlaysOnThroughItsLevelsAndStopsIn23) {
  struct Step {
    int scene;
    bool playing;
    size_t starts;  // times the track has been started from its beginning so far
  };
  const Step steps[] = {{19, false, 0}, {20, true, 1}, {21, true, 1}, {22, true, 1},
                        {23, false, 1}, {24, true, 2}, {27, true, 2}, {1, false, 2}};
  for (const Step& s : steps) {
    enterEmpty(w, s.scene);
    w.frames(3);
    EXPECT_EQ(extra().isPlaying(), s.playing) << "scene " << s.scene;
    EXPECT_EQ(extraStarts(), s.starts) << "scene " << s.scene;
    EXPECT_EQ(music().PlayedOnce, s.playing) << "scene " << s.scene;
  }
}

}  // namespace
