// Ambient effects: sounds that differ a little each time, stars that shine at random moments, and the
// punch sound for buttons and animations.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/level_objects/punch_sound.h"
#include "game/level_objects/randomize_audio.h"
#include "game/level_objects/star_shine.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/render/animator.h"
#include "platform/render/animator_controller.h"
#include "tests/support/game_world.h"

using gametest::GameWorld;
using nlohmann::json;

namespace {

// Enough sources that both ends of a range get reached. With even draws the chance that none of
// 150 lands in the outermost tenth is 0.9 to the power of 150, about one in seven million.
constexpr int kSources = 150;

// The limits start the wrong way round, so the first value added becomes both the low and the
// high.
struct Spread {
  float low = 1e9f, high = -1e9f;
  void add(float v) { low = std::min(low, v), high = std::max(high, v); }
};

struct Sounds {
  Spread pitch, volume;
};

/// Many sources with the same settings, one RandomizeAudio each: where their pitch and volume end.
Sounds randomized(float pitch, float volume, const json& randomize) {
  json objects = json::array();
  for (int i = 0; i < kSources; ++i) {
    // Each source gets its own copy of the settings, because the type is added to it and the
    // caller's object is const.
    json r = randomize;
    r["type"] = "RandomizeAudio";
    objects.push_back(
        {{"name", "Sound" + std::to_string(i)},
         {"components",
          {{{"type", "AudioSource"}, {"clip", "sounds/splash.wav"}, {"pitch", pitch}, {"volume", volume}},
           r}}});
  }
  GameWorld w;
  w.load({{"objects", objects}});
  // One frame lets every `RandomizeAudio` start, which is when it changes its source.
  w.frames(1);
  Sounds out;
  for (int i = 0; i < kSources; ++i) {
    auto& s = w.get<td::AudioSource>("Sound" + std::to_string(i));
    out.pitch.add(s.pitch());
    out.volume.add(s.volume());
  }
  auto& first = w.get<td::AudioSource>("Sound0");
  // The values are drawn once. A component that drew again in each frame would show here as a
  // change within the next 30 frames.
  const float pitch0 = first.pitch(), volume0 = first.volume();
  w.frames(30);
  EXPECT_EQ(first.pitch(), pitch0) << "the pitch changed again after the start";
  EXPECT_EQ(first.volume(), volume0) << "the volume changed again after the start";
  return out;
}

}  // namespace

TEST(RandomizeAudio, PitchAndVolumeStayWithinTheirRanges) {
  struct Case {
    const char* what;
    json fields;
    float pitch, volume;
    Spread wantPitch, wantVolume;  // the range the results must fill
  };
  // By default the pitch moves up to 0.3 either way, so 1.2 gives 0.9 to 1.5. The volume only
  // drops, by up to 0.5, so 0.8 gives 0.3 to 0.8. For the quiet source 0.3 - 0.5 would be -0.2,
  // which ends at 0. Where a change is switched off, the range shrinks to a single value.
  const Case cases[] = {
      {"defaults", json::object(), 1.2f, 0.8f, {0.9f, 1.5f}, {0.3f, 0.8f}},
      {"no volume change", {{"RandomVolume", false}}, 1, 0.8f, {0.7f, 1.3f}, {0.8f, 0.8f}},
      {"wider pitch", {{"pitchRandom", 0.6}, {"RandomVolume", false}}, 1, 1, {0.4f, 1.6f}, {1, 1}},
      {"no pitch change", {{"pitchRandom", 0}}, 1, 1, {1, 1}, {0.5f, 1}},
      // The source keeps its volume within 0..1.
      {"quiet source", json::object(), 1, 0.3f, {0.7f, 1.3f}, {0, 0.3f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Sounds s = randomized(c.pitch, c.volume, c.fields);
    // The results must fill the range as well as stay inside it. For 0.9 to 1.5 the margin is
    // 0.06, so some pitch has to be at most 0.96 and another at least 1.44. For a single-value
    // range the margin is 0. The 1e-5 in the checks only absorbs rounding.
    const float fill = 0.1f * (c.wantPitch.high - c.wantPitch.low);
    EXPECT_GE(s.pitch.low, c.wantPitch.low - 1e-5f);
    EXPECT_LE(s.pitch.high, c.wantPitch.high + 1e-5f);
    EXPECT_LE(s.pitch.low, c.wantPitch.low + fill) << "the pitch never went far down";
    EXPECT_GE(s.pitch.high, c.wantPitch.high - fill) << "the pitch never went far up";
    const float vfill = 0.1f * (c.wantVolume.high - c.wantVolume.low);
    EXPECT_GE(s.volume.low, c.wantVolume.low - 1e-5f);
    EXPECT_LE(s.volume.high, c.wantVolume.high + 1e-5f);
    EXPECT_LE(s.volume.low, c.wantVolume.low + vfill);
    EXPECT_GE(s.volume.high, c.wantVolume.high - vfill);
  }
}

namespace {

/// Idle until "StartShinning", then a one-frame shine and back.
const json kShineController = json::parse(R"({
  "default": "Idle",
  "parameters": {"StartShinning": "trigger"},
  "states": [{"name": "Idle"}, {"name": "Shine", "clip": "flash"}],
  "clips": {"flash": {"length": 0.01, "curves": [{"path": "", "property": "scale", "keys": [[0, 1.5]]}]}},
  "transitions": [{"from": "Idle", "to": "Shine", "trigger": "StartShinning"},
                  {"from": "Shine", "to": "Idle", "exitTime": 1}]})");

// `animator` false makes a star with no animator of its own. `anim` names the object whose
// animator `_anim` refers to, and with null the field is left out altogether.
json star(const std::string& name, bool animator = true, const json& anim = nullptr) {
  json components = json::array();
  if (animator) components.push_back({{"type", "Animator"}, {"controller", "test_shine"}});
  json shine = {{"type", "Star_Shine"}};
  if (!anim.is_null()) shine["_anim"] = anim;
  components.push_back(shine);
  return {{"name", name}, {"components", components}};
}

struct Sky {
  explicit Sky(json objects) {
    // The controller has to be in the library before the load, since the stars' animators refer to
    // it by name.
    w->service<td::AnimationLibrary>().add("test_shine", kShineController);
    w.load({{"objects", objects}});
  }
  /// The frames at which each star entered its shine, over `seconds`.
  std::vector<std::vector<long long>> shines(const std::vector<std::string>& stars, double seconds) {
    std::vector<std::vector<long long>> out(stars.size());
    // The state seen in the previous frame, empty at first, so that a star already shining in the
    // first frame counts as well.
    std::vector<std::string> was(stars.size());
    for (int f = 0; f < static_cast<int>(seconds / gametest::kFrame); ++f) {
      // The states are read after every single frame because a shine is very short: its clip lasts
      // 0.01 s, and a coarser look would miss some.
      w.frames(1);
      for (size_t i = 0; i < stars.size(); ++i) {
        auto* anim = w.obj(stars[i]).getComponent<td::Animator>();
        // A star without an animator reads as an empty state and so never counts as shining.
        const std::string now = anim ? anim->currentState() : "";
        // Only the change into the shine is counted, so a shine that spans two frames is still one
        // entry.
        if (now == "Shine" && was[i] != "Shine") out[i].push_back(w->time().frameCount);
        was[i] = now;
      }
    }
    return out;
  }
  GameWorld w;
};

}  // namespace

TEST(StarShine, ShinesAfterRandomWaitsOfUpToThreeSecondsNotInStep) {
  Sky sky(json::array({star("A"), star("B"), star("C")}));
  const auto shines = sky.shines({"A", "B", "C"}, 60);
  std::vector<long long> firsts;
  for (const auto& times : shines) {
    // Waits average 1.5 s: about 40 in a minute.
    EXPECT_GT(times.size(), 25u);
    // The bounds lie well to either side of the expected 40, so an unlucky run of waits does not
    // fail the test, while a wait that is fixed at three seconds, giving about 20, does.
    EXPECT_LT(times.size(), 60u);
    ASSERT_FALSE(times.empty());
    firsts.push_back(times.front());
    // The search begins with the time to the first shine, so that the first wait has to keep the
    // limit too.
    long long gap = times.front();
    for (size_t i = 1; i < times.size(); ++i) gap = std::max(gap, times[i] - times[i - 1]);
    // Three seconds and the frames a trigger takes to reach the shine and back.
    EXPECT_LE(gap, 150 + 3);
  }
  std::sort(firsts.begin(), firsts.end());
  // After sorting, equal ends would mean that all three stars shone first in the same frame. Two
  // of them may coincide.
  EXPECT_NE(firsts.front(), firsts.back()) << "the stars shone in step";
  EXPECT_TRUE(sky.w->log().lines().empty());
}

TEST(StarShine, OnlyItsOwnAnimatorShinesAndWithoutOneNothingHappensQuietly) {
  // "Lonely" names another star's animator; at its start that is replaced by its own, which it lacks.
  Sky sky(json::array({star("Lonely", false, "Other"), star("Other", true, nullptr)}));
  // The other star shines on its own: the lonely one must add nothing to it.
  const auto shines = sky.shines({"Lonely", "Other"}, 60);
  // The state of a missing animator is always empty, so this list alone proves little. The checks
  // on `_anim` and on the other star's count carry the test.
  EXPECT_TRUE(shines[0].empty());
  EXPECT_FALSE(sky.w.get<Star_Shine>("Lonely")._anim);
  // One star makes about 40 shines in a minute. If the lonely star triggered this animator as well
  // there would be about 80, so a count below 60 tells the two apart.
  EXPECT_LT(shines[1].size(), 60u);
  EXPECT_TRUE(sky.w->log().lines().empty());
}

TEST(PunchSound, PlaysThePersistentObjectsPunchFromAnAnimationEvent) {
  GameWorld w;
  // The event sits at 0.1 s of a 0.3 s clip and names the operation `PlayPunchSound`, which the
  // `punchSound` on the same object has to answer.
  w->service<td::AnimationLibrary>().add("test_pop", json::parse(R"({
      "default": "Pop", "states": [{"name": "Pop", "clip": "pop"}],
      "clips": {"pop": {"length": 0.3, "curves": [{"path": "", "property": "scale", "keys": [[0, 0.5], [0.3, 1]]}],
                        "events": [{"time": 0.1, "op": "PlayPunchSound"}]}}})"));
  w.load(json::parse(R"({"objects": [
      {"name": "GameData", "components": [
        {"type": "AudioSource"},
        {"type": "PersistanceManager", "_click": "sounds/click.wav", "_punch": "sounds/punch.wav"}]},
      {"name": "Praise", "components": [{"type": "Animator", "controller": "test_pop"}, {"type": "punchSound"}]}]})"));
  // Half a second runs past both the event and the end of the clip, so a count of exactly 1 also
  // shows that the event does not fire again.
  w.seconds(0.5);
  auto& device = *w->service<td::AudioService>().recorder();
  ASSERT_EQ(device.playCount("sounds/punch.wav"), 1u);
  // The event fires on `Praise`, but the sound must come from the persistent object's source.
  EXPECT_EQ(device.records().back().source, "GameData");
  EXPECT_TRUE(w->log().lines().empty());
}

TEST(PunchSound, WithoutThePersistentObjectNothingPlays) {
  GameWorld w;
  // The button has a source with the punch clip of its own, so falling back on that source would
  // show up in the count.
  w.load(json::parse(R"({"objects": [{"name": "Button", "components": [
      {"type": "AudioSource", "clip": "sounds/punch.wav"}, {"type": "punchSound"}]}]})"));
  w.frames(1);
  // The operation must be recognised, hence true, even though it finds nothing to play through.
  EXPECT_TRUE(w.get<punchSound>("Button").callOperation("PlayPunchSound", {}));
  EXPECT_EQ(w->service<td::AudioService>().recorder()->playCount("sounds/punch.wav"), 0u);
}
