// Audio sources on the recording device: what plays, with which clip, volume and pitch, when a clip ends,
// and what content may say about them.
#include <gtest/gtest.h>

#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/register_audio_types.h"
#include "platform/core/world.h"

namespace {

using nlohmann::json;
using Kind = td::AudioRecord::Kind;

// Runs sources in a real World whose audio service has a recording device, so the tests check
// records instead of sound. A test loads a scene from JSON, fetches its sources by name, drives
// them directly or through frames, and then reads what the device noted. The audio types have to
// be registered before a scene is loaded, which the constructor sees to.
class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() : world_(td::World::Options{TUGDOLL_CONTENT_DIR}) {
    td::registerAudioTypes(world_.types());
  }

  void load(const char* scene) { world_.loadSceneFromJson(json::parse(scene), "Test", 0); }
  // The name must be in the loaded scene and carry an AudioSource, as both results are
  // dereferenced unchecked.
  td::AudioSource& source(const char* name) { return *world_.find(name)->getComponent<td::AudioSource>(); }
  const std::vector<td::AudioRecord>& records() {
    // The recorder is looked up on each call, so after a change of device this gives the new
    // device's records.
    return world_.service<td::AudioService>().recorder()->records();
  }
  void run(double seconds, double dt = 1.0 / 60) {
    // Runs whole frames, rounding a part of one up: 0.5 seconds at 1/60 is 30 frames. The 1e-9
    // keeps rounding errors in the summed t from adding one more.
    for (double t = 0; t < seconds - 1e-9; t += dt) world_.frame(dt);
  }

  td::World world_;
};

TEST_F(AudioSourceTest, PlayRecordsClipVolumeAndPitchAndRestarts) {
  load(R"({"objects": [{"name": "Button", "components": [
      {"type": "AudioSource", "clip": "sounds/click.wav", "volume": 0.25, "pitch": 1.5}]}]})");
  td::AudioSource& s = source("Button");
  EXPECT_FALSE(s.isPlaying());
  s.play();
  EXPECT_TRUE(s.isPlaying());
  s.play();  // restarts: a second play, still one sound
  // The restart shows as a second Play with no Stop between them.
  ASSERT_EQ(records().size(), 2u);
  for (const td::AudioRecord& r : records()) {
    EXPECT_EQ(r.kind, Kind::Play);
    EXPECT_EQ(r.clip, "sounds/click.wav");
    EXPECT_FLOAT_EQ(r.volume, 0.25f);
    EXPECT_FLOAT_EQ(r.pitch, 1.5f);
    EXPECT_EQ(r.source, "Button");
  }
  EXPECT_EQ(world_.service<td::AudioService>().recorder()->playingCount(), 1u);
}

TEST_F(AudioSourceTest, ClipEndsAfterItsLengthOverPitchUnlessItLoops) {
  load(R"({"objects": [
      {"name": "Once", "components": [{"type": "AudioSource", "clip": "sounds/click.wav", "pitch": 2}]},
      {"name": "Loop", "components": [{"type": "AudioSource", "clip": "sounds/click.wav", "loop": true}]}]})");
  const double length = source("Once").clip()->length();
  source("Once").play();
  source("Loop").play();
  // At pitch 2 the clip lasts half its length. The two runs reach about 0.8 and then 1.2 of that
  // time, so the end falls between the checks.
  run(length / 2 * 0.8);
  EXPECT_TRUE(source("Once").isPlaying());
  run(length / 2 * 0.4);
  EXPECT_FALSE(source("Once").isPlaying());
  // Three lengths more, at pitch 1, is well past the point where a clip without loop would have
  // ended.
  run(length * 3);
  EXPECT_TRUE(source("Loop").isPlaying());
  // Running out is not a stop.
  for (const td::AudioRecord& r : records()) EXPECT_EQ(r.kind, Kind::Play);
}

TEST_F(AudioSourceTest, StopIsRecordedOnlyWhenSomethingSounds) {
  load(R"({"objects": [{"name": "A", "components": [{"type": "AudioSource", "clip": "sounds/pop.wav"}]}]})");
  td::AudioSource& s = source("A");
  s.stop();  // silent: nothing to record (game code stops idle sources every frame)
  s.play();
  s.stop();
  s.stop();
  // Three stops were called, but only the one that met a playing voice left a record.
  ASSERT_EQ(records().size(), 2u);
  EXPECT_EQ(records()[0].kind, Kind::Play);
  EXPECT_EQ(records()[1].kind, Kind::Stop);
  EXPECT_EQ(records()[1].clip, "sounds/pop.wav");
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, VolumeStaysWithinZeroAndOne) {
  load(R"({"objects": [{"name": "A", "components": [{"type": "AudioSource", "volume": 1.7}]}]})");
  td::AudioSource& s = source("A");
  // Content outside the range is clamped on load, not refused: 1.7 becomes 1.
  EXPECT_FLOAT_EQ(s.volume(), 1.0f);
  // Pairs of the value set and the value kept. Only the first element spells out std::pair; the
  // list takes its type from there, and the bare braces after it follow.
  for (auto [set, kept] : {std::pair{0.4f, 0.4f}, {-0.2f, 0.0f}, {3.0f, 1.0f}, {0.0f, 0.0f}}) {
    s.setVolume(set);
    EXPECT_FLOAT_EQ(s.volume(), kept) << set;
  }
  // Lowering a random amount below zero, as sound variation does, ends at silence.
  s.setVolume(0.3f);
  s.setVolume(s.volume() - 0.5f);
  EXPECT_FLOAT_EQ(s.volume(), 0.0f);
}

TEST_F(AudioSourceTest, ChangesReachAPlayingVoiceAndTheNextPlay) {
  load(R"({"objects": [{"name": "Music", "components": [
      {"type": "AudioSource", "clip": "sounds/music_menu.wav", "loop": true}]}]})");
  td::AudioSource& s = source("Music");
  s.play();
  s.setVolume(0.5f);
  s.setPitch(0.72f);
  EXPECT_TRUE(s.isPlaying());
  // The volume and pitch changes above leave no records of their own. Only the two plays count,
  // and the second carries the new clip together with the changed settings.
  s.setClip(world_.service<td::AudioService>().clip("sounds/music_level.wav"));
  EXPECT_TRUE(s.isPlaying());  // a new clip waits for the next play
  s.play();
  ASSERT_EQ(records().size(), 2u);
  EXPECT_EQ(records()[1].clip, "sounds/music_level.wav");
  EXPECT_FLOAT_EQ(records()[1].volume, 0.5f);
  EXPECT_FLOAT_EQ(records()[1].pitch, 0.72f);
  EXPECT_TRUE(records()[1].loop);
}

TEST_F(AudioSourceTest, PlayOnStartPlaysOnceAtTheFirstFrame) {
  load(R"({"objects": [{"name": "Music", "components": [
      {"type": "AudioSource", "clip": "sounds/music_menu.wav", "loop": true, "playOnStart": true}]}]})");
  // Loading alone plays nothing; the start waits for a frame.
  EXPECT_TRUE(records().empty());
  run(0.5);
  ASSERT_EQ(records().size(), 1u);
  // Thirty frames have run and there is still one record. Frames are numbered from 1, so the sound
  // began in the very first.
  EXPECT_EQ(records()[0].frame, 1);
  EXPECT_TRUE(source("Music").isPlaying());
}

TEST_F(AudioSourceTest, HiddenDisabledOrDestroyedSourcesFallSilent) {
  load(R"({"objects": [
      {"name": "Hide", "components": [{"type": "AudioSource", "clip": "sounds/music_menu.wav"}]},
      {"name": "Off", "components": [{"type": "AudioSource", "clip": "sounds/music_menu.wav"}]},
      {"name": "Gone", "components": [{"type": "AudioSource", "clip": "sounds/music_menu.wav"}]},
      {"name": "NoClip", "components": [{"type": "AudioSource"}]}]})");
  for (const char* n : {"Hide", "Off", "Gone"}) source(n).play();
  source("NoClip").play();  // nothing to play
  ASSERT_EQ(records().size(), 3u);

  td::Object* hide = world_.find("Hide");
  // Taken while the object is still active, so the checks after hiding need no further lookup.
  td::AudioSource& hidden = source("Hide");
  // Hiding silences the voice at once: the next check passes without a frame in between.
  hide->setActive(false);
  EXPECT_FALSE(hidden.isPlaying());
  hidden.play();  // a hidden source stays silent
  EXPECT_FALSE(hidden.isPlaying());
  source("Off").setEnabled(false);
  world_.destroy(world_.find("Gone"));
  // A frame runs before the count, so that the stops of the disabled and the destroyed source are
  // on record by then.
  world_.frame(1.0 / 60);

  int stops = 0;
  for (const td::AudioRecord& r : records()) stops += r.kind == Kind::Stop;
  EXPECT_EQ(stops, 3);
  // Three plays and three stops. The source without a clip and the play on the hidden one add
  // nothing.
  EXPECT_EQ(records().size(), 6u);
  EXPECT_EQ(world_.service<td::AudioService>().recorder()->playingCount(), 0u);
}

TEST_F(AudioSourceTest, TemplateCopiesPlayOnTheirOwnVoices) {
  world_.addTemplate("coin_sound", json::parse(R"({"name": "CoinSound", "components": [
      {"type": "AudioSource", "clip": "sounds/coin.wav", "volume": 0.8}]})"));
  // The copies need a scene to live in, here an empty one. The template was added to the world,
  // not the scene, so it can still be loaded afterwards.
  load(R"({"objects": []})");
  td::Template& t = world_.loadTemplate("coin_sound");
  td::Object* a = world_.instantiate(t, {1, 0, 0});
  td::Object* b = world_.instantiate(t, {2, 0, 0});
  a->getComponent<td::AudioSource>()->play();
  b->getComponent<td::AudioSource>()->play();
  EXPECT_TRUE(a->getComponent<td::AudioSource>()->isPlaying());
  EXPECT_TRUE(b->getComponent<td::AudioSource>()->isPlaying());
  EXPECT_EQ(world_.service<td::AudioService>().recorder()->playingCount(), 2u);
  // The template's own source never played.
  EXPECT_FALSE(t.root().getComponent<td::AudioSource>()->isPlaying());
}

TEST_F(AudioSourceTest, ClipsAreReadOncePerPathWhileHeldAndFreedOnceNothingHoldsThem) {
  td::AudioService& audio = world_.service<td::AudioService>();
  // Compares pointers: both temporaries live to the end of the statement, so the second call finds
  // the first one's clip still held and hands out the same object.
  EXPECT_EQ(audio.clip("sounds/coin.wav"), audio.clip("sounds/coin.wav"));
  EXPECT_NE(audio.clip("sounds/coin.wav"), audio.clip("sounds/coin_1.wav"));

  // A scene's source holds its clip; with the scene gone, so is the clip, and a new one reads the same.
  load(
      R"({"objects": [{"name": "Music", "components": [{"type": "AudioSource", "clip": "sounds/pop.wav"}]}]})");
  // A weak pointer, since a strong one here would itself keep the clip alive and expired() could
  // never become true.
  const std::weak_ptr<const td::AudioClip> held = source("Music").clip();
  EXPECT_EQ(audio.clip("sounds/pop.wav"), held.lock());
  // The new scene replaces the old one, and a frame runs before the check so that the old source
  // and its hold on the clip are gone.
  load(R"({"objects": []})");
  run(1.0 / 60);
  EXPECT_TRUE(held.expired());
  const td::AudioClipRef again = audio.clip("sounds/pop.wav");
  ASSERT_TRUE(again);
  EXPECT_GT(again->frames(), 0);
}

TEST_F(AudioSourceTest, ANewDeviceSilencesOldVoicesAndSourcesGoOn) {
  load(R"({"objects": [{"name": "A", "components": [{"type": "AudioSource", "clip": "sounds/pop.wav"}]}]})");
  td::AudioSource& s = source("A");
  s.play();
  // The source still remembers a voice of the replaced device. It must count as silent, and the
  // next play must get a voice on the new one.
  world_.service<td::AudioService>().setDevice(std::make_unique<td::HeadlessAudioDevice>());
  EXPECT_FALSE(s.isPlaying());
  s.play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(records().size(), 1u);  // the new device's record
}

TEST_F(AudioSourceTest, ContentErrorsNameTheFileObjectAndField) {
  struct Case {
    const char* component;
    const char* expected;
  } cases[] = {
      {R"({"type": "AudioSource", "clip": "sounds/nothing.wav"})",
       "field 'clip' names a sound that cannot be used: sounds/nothing.wav"},
      {R"({"type": "AudioSource", "clip": 3})", "field 'clip' expects the path of a sound"},
      {R"({"type": "AudioSource", "clip": "sprites/coin.svg"})",
       "field 'clip' names a sound that cannot be used: sprites/coin.svg"},
      {R"({"type": "AudioSource", "volume": "loud"})", "field 'volume' expects a number"},
      {R"({"type": "AudioSource", "loop": 1})", "field 'loop' expects true or false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    // Each faulty component goes into an object named Speaker, and the last argument of the load
    // gives the file name, so the message has both to report.
    const std::string scene =
        std::string(R"({"objects": [{"name": "Speaker", "components": [)") + c.component + "]}]}";
    try {
      world_.loadSceneFromJson(json::parse(scene), "Test", 0, "content/scenes/test.json");
      FAIL() << "loaded";
    } catch (const td::ContentError& e) {
      // Searches for the parts instead of comparing the whole text, so the words that join them
      // may change.
      const std::string what = e.what();
      EXPECT_NE(what.find("content/scenes/test.json"), std::string::npos) << what;
      EXPECT_NE(what.find("Speaker"), std::string::npos) << what;
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
  }
}

TEST_F(AudioSourceTest, ArraysOfClipsReadFromContent) {
  // Calls the field reader directly, without a component that has such a field. The context
  // supplies the world the clips come from and the file name for errors.
  td::LoadContext ctx(world_, "content/scenes/test.json");
  std::vector<td::AudioClipRef> clips;
  td::FieldTraits<std::vector<td::AudioClipRef>>::read(
      json::parse(R"(["sounds/coin.wav", null, "sounds/coin_2.wav"])"), clips, ctx);
  ASSERT_EQ(clips.size(), 3u);
  EXPECT_EQ(clips[0]->name(), "sounds/coin.wav");
  // A null entry becomes an empty reference and keeps its place, so the indexes match the JSON.
  EXPECT_EQ(clips[1], nullptr);
  EXPECT_EQ(clips[2]->name(), "sounds/coin_2.wav");
}

}  // namespace

namespace {

TEST_F(AudioSourceTest, TheCategoryVolumesAndTheMuteReachPlayingAndLaterSounds) {
  load(R"({"objects": [
      {"name": "Song", "components": [{"type": "AudioSource", "clip": "sounds/click.wav", "volume": 0.8,
                                       "loop": true, "category": "music"}]},
      {"name": "Click", "components": [{"type": "AudioSource", "clip": "sounds/click.wav", "volume": 0.5}]}]})");
  td::AudioService& audio = world_.service<td::AudioService>();
  // The device numbers voices from 1 in the order they first play, and volumeOf takes that number.
  source("Song").play();   // voice 1
  source("Click").play();  // voice 2
  const td::HeadlessAudioDevice& device = *audio.recorder();
  audio.setVolume(td::AudioCategory::Music, 0.5f);
  // What is heard is the source's volume times its category's: 0.8 * 0.5 = 0.4. Voice 2 belongs to
  // another category and keeps its 0.5.
  EXPECT_FLOAT_EQ(device.volumeOf(1), 0.4f);
  EXPECT_FLOAT_EQ(device.volumeOf(2), 0.5f);
  // Click names no category and still follows Effects, so that is the default: 0.5 * 0.2 = 0.1.
  audio.setVolume(td::AudioCategory::Effects, 0.2f);
  EXPECT_FLOAT_EQ(device.volumeOf(2), 0.1f);
  source("Song").setVolume(1);  // the source's own volume still counts, under the category's
  EXPECT_FLOAT_EQ(device.volumeOf(1), 0.5f);

  audio.setMuted(true);
  EXPECT_FLOAT_EQ(device.volumeOf(1), 0);
  source("Click").play();
  // A sound started while muted is still played and recorded, at volume 0.
  EXPECT_FLOAT_EQ(records().back().volume, 0);
  audio.setMuted(false);
  // Click kept voice 2 through its replay under the mute, and lifting the mute brings back 0.5 *
  // 0.2 although no volume was set again.
  EXPECT_FLOAT_EQ(device.volumeOf(2), 0.1f);
  // NaN compares false with everything, so if it were stored both checks below would fail. The
  // test only asks that the kept value lies in the range, not which one it is.
  for (float bad : {-1.0f, 7.0f, std::nanf("")}) {
    audio.setVolume(td::AudioCategory::Music, bad);
    EXPECT_GE(audio.volume(td::AudioCategory::Music), 0) << bad;
    EXPECT_LE(audio.volume(td::AudioCategory::Music), 1) << bad;
  }
}

TEST_F(AudioSourceTest, AnUnknownCategoryIsAContentError) {
  // Category names are case-sensitive: "music" loads in the test above, "Music" does not.
  EXPECT_THROW(load(R"({"objects": [{"name": "S", "components": [
      {"type": "AudioSource", "clip": "sounds/click.wav", "category": "Music"}]}]})"),
               td::ContentError);
}

}  // namespace
