// Coins and coin boxes: who collects and opens them, the payout and the restarted level, the glide
// toward the torso and its clock, the scatter, the collection burst and the coin sound.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/level_objects/coin_script.h"
#include "platform/audio/audio_service.h"
#include "platform/render/particle_system.h"
#include "tests/game/level_objects/objects_scene.h"

namespace {

using nlohmann::json;
using objects::Scene;
using objects::toucher;

constexpr int kStart = 1000;  // the coin total of a fresh game

// `body` is the whole object placed on the coin or the box, and `takes` says whether it may
// collect or open it. `what` also becomes part of the test's name.
struct Touch {
  const char* what;
  json body;
  bool takes;
};

// The bubble is a collider of its own on a child of the torso; a limb whose joint broke has lost its tag.
const Touch kTouches[] = {
    {"APartOfTheCharacter", toucher("Part", "Player", {0, 0}), true},
    {"TheBubble",
     {{"name", "Holder"},
      {"position", {0, 0}},
      {"components", {{{"type", "Rigidbody2D"}, {"gravityScale", 0}}}},
      {"children",
       {{{"name", "Bubble"}, {"tag", "bubble"}, {"components", {{{"type", "CircleCollider2D"}}}}}}}},
     true},
    {"ALimbWhoseTagWasCleared", toucher("Limb", "Untagged", {0, 0}), false},
    {"TheCar", toucher("Car", "car", {0, 0}), false},
    {"APlayerBodyThroughAnUntaggedChildCollider",
     {{"name", "Holder"},
      {"tag", "Player"},
      {"position", {0, 0}},
      {"components", {{{"type", "Rigidbody2D"}, {"gravityScale", 0}}}},
      {"children", {{{"name", "Shell"}, {"components", {{{"type", "CircleCollider2D"}}}}}}}},
     false},
};

// GoogleTest finds this overload through the type's namespace and prints the case's name instead
// of its raw bytes.
void PrintTo(const Touch& t, std::ostream* os) {
  *os << t.what;
}

class CoinTouch : public ::testing::TestWithParam<Touch> {};

TEST_P(CoinTouch, ACoinPaysTwoOnlyToTheCharacterAndItsBubble) {
  Scene s(json::array({GetParam().body}));
  s.place("coin", {0, 0, 0});
  // The coin is placed right on the toucher, and a few steps are enough for the contact to be
  // noticed and the coin to go.
  s.w.frames(3);
  EXPECT_EQ(s.coins(), kStart + (GetParam().takes ? 2 : 0));
  EXPECT_EQ(s.count("Coin"), GetParam().takes ? 0 : 1);
  EXPECT_EQ(s.count("CoinEffect"), GetParam().takes ? 1 : 0);
  EXPECT_EQ(s.count("CoinSound"), GetParam().takes ? 1 : 0);
}

// The ten coins are counted by what is left plus what was already paid, at two per coin. With one
// landed on the toucher that is 9 + 2 / 2 = 10.
TEST_P(CoinTouch, ACoinBoxOpensOnlyForTheCharacterAndItsBubble) {
  Scene s(json::array({GetParam().body}));
  s.place("coin_box", {0, 0, 0});
  s.w.frames(3);
  EXPECT_EQ(s.count("CoinBox"), GetParam().takes ? 0 : 1);
  // With no torso in the scene the released coins stay where they appear; one may land on the toucher.
  EXPECT_EQ(s.count("Coin") + (s.coins() - kStart) / 2, GetParam().takes ? 10 : 0);
}

// GoogleTest allows only letters, digits and underscores in these names, so each `what` has to be
// one word without spaces.
INSTANTIATE_TEST_SUITE_P(Tags, CoinTouch, ::testing::ValuesIn(kTouches),
                         [](const auto& p) { return std::string(p.param.what); });

// All three parts overlap the coin at the same moment. Paying once for each contact would give 6
// instead of 2, with three bursts and three sounds.
TEST(CoinTouchOnce, PartsEnteringACoinInOneStepCollectItOnce) {
  Scene s(json::array({toucher("ArmL", "Player", {-0.1f, 0}), toucher("ArmR", "Player", {0.1f, 0}),
                       toucher("Neck", "Player", {0, 0.1f})}));
  s.place("coin", {0, 0, 0});
  s.w.frames(3);
  EXPECT_EQ(s.coins(), kStart + 2);
  EXPECT_EQ(s.count("CoinEffect"), 1);
  EXPECT_EQ(s.count("CoinSound"), 1);
}

TEST(CoinPayout, ATotalAtTheLimitOfASaveStaysThere) {
  Scene s(json::array({toucher("Part", "Player", {0, 0})}));
  // One below the largest 32-bit value. A coin adds 2, which would overflow, so the total must
  // stop at the limit after gaining only 1.
  PersistanceManager::Instance(*s.w)->carData.coins = 2147483647 - 1;
  s.place("coin", {0, 0, 0});
  s.w.frames(3);
  EXPECT_EQ(s.coins(), 2147483647);
}

// `released` is the number of coins in the scene just after the box opened, `gained` the change of
// the total once they have been collected.
struct Payout {
  const char* what;
  bool restarted;
  bool persistent;
  int released;
  int gained;
};

void PrintTo(const Payout& p, std::ostream* os) {
  *os << p.what;
}

class CoinBoxPayout : public ::testing::TestWithParam<Payout> {};

TEST_P(CoinBoxPayout, TenCoinsGiveTwentyUnlessTheLevelWasRestarted) {
  const Payout p = GetParam();
  Scene s(json::array({toucher("Torso", "Player", {0, 0})}), p.persistent);
  s.w.session().MakeCoinsZero = p.restarted;
  s.place("coin_box", {0, 0, 0});
  // One frame opens the box but is too short for a released coin to be collected, so the count
  // shows all that came out.
  s.w.frames(1);
  EXPECT_EQ(s.count("CoinBox"), 0);
  EXPECT_EQ(s.count("CoinEffect"), 1) << "the burst shows whether or not coins come out";
  EXPECT_EQ(s.count("Coin"), p.released);
  // Three seconds leave ample time to glide in from five units away.
  s.w.seconds(3);
  EXPECT_EQ(s.count("Coin"), 0) << "a released coin never reached the torso";
  // `coins()` reads the total through the persistent object's instance, so it must not be called
  // in a scene without one.
  if (p.persistent) {
    EXPECT_EQ(s.coins(), kStart + p.gained);
  }
}

// In the last case the flag is set and ten coins still come out, because it counts only together
// with the persistent object. Its `gained` is not checked, as there is no total to read.
INSTANTIATE_TEST_SUITE_P(
    Runs, CoinBoxPayout,
    ::testing::Values(Payout{"AFirstRun", false, true, 10, 20}, Payout{"ARestartedLevel", true, true, 0, 0},
                      // Nothing restarted a level that was entered without the persistent object.
                      Payout{"NoPersistentObject", true, false, 10, 0}),
    [](const auto& p) { return std::string(p.param.what); });

// Opens a box at (2, 1) and returns where each coin appeared relative to it. The place is away
// from the origin so that offsets measured from the wrong point would show. With no torso in the
// scene the coins do not glide.
std::vector<td::Vec3> scatter(uint64_t seed) {
  Scene s(json::array({toucher("Part", "Player", {2, 1})}), true, seed);
  s.place("coin_box", {2, 1, 0});
  s.w.frames(1);  // the coins join the simulation in the next step, so none is collected yet
  std::vector<td::Vec3> out;
  s.w->forEachActive([&](td::Object& o) {
    if (o.name() == "Coin") out.push_back(o.transform().position() - td::Vec3{2, 1, 0});
    return true;
  });
  return out;
}

TEST(CoinBoxScatter, CoinsAppearFiveUnitsAwayInSpaceInDirectionsFromTheSeededRandom) {
  const std::vector<td::Vec3> offsets = scatter(7);
  ASSERT_EQ(offsets.size(), 10u);
  std::set<float> depths;
  for (const td::Vec3& d : offsets) {
    // The distance is taken in three dimensions, so on the screen a coin can appear closer than 5:
    // one with a depth of 3 lies only 4 away in the plane.
    EXPECT_NEAR(d.length(), 5, 1e-4);
    depths.insert(d.z);
  }
  EXPECT_EQ(depths.size(), 10u) << "every coin gets a direction of its own, depth included";
  // The same seed must repeat every offset in the same order. For another seed it is enough that
  // the first one differs.
  const std::vector<td::Vec3> again = scatter(7), other = scatter(8);
  for (size_t i = 0; i < offsets.size(); ++i) EXPECT_EQ(again[i], offsets[i]);
  EXPECT_NE(other[0], offsets[0]);
}

// A torso that nothing collects with (a kinematic body does not meet the kinematic coin).
json standIn(td::Vec2 at) {
  return {
      {"name", "Torso"},
      {"position", {at.x, at.y}},
      {"components", {{{"type", "Rigidbody2D"}, {"bodyType", "kinematic"}}, {{"type", "CircleCollider2D"}}}}};
}

// Each frame moves the coin by `_speed` times frame time times the remaining distance. At speed 1
// and 0.02 s that is 2 % of it, so 10 units become 9.8 after the first frame. At speed 6 it is 12
// %, which leaves 0.88 of the distance.
TEST(CoinGlide, EachFrameCoversRateTimesFrameTimeOfTheDistanceSlowForTheFirstFifthOfASecond) {
  Scene s(json::array({standIn({10, 0})}));
  td::Object& coin = s.place("coin", {0, 0, 0});
  const coinScript& c = *coin.getComponent<coinScript>();
  EXPECT_EQ(c._speed, 1);
  s.w.frames(1);
  EXPECT_NEAR(coin.transform().position().x, 0.2f, 1e-6);
  float remaining = 9.8f;
  for (int frame = 2; frame <= 10; ++frame) {
    EXPECT_EQ(c._speed, 1) << "frame " << frame;
    s.w.frames(1);
    remaining *= 0.98f;
  }
  // Ten frames of 0.02 s make the 0.2 s. The tenth frame still moved at the slow rate, as
  // `remaining` shows, and the new speed first tells in the eleventh.
  EXPECT_EQ(c._speed, 6) << "StartCoinMove did not run 0.2 s after the creation";
  EXPECT_NEAR(10 - coin.transform().position().x, remaining, 1e-4);
  s.w.frames(1);
  EXPECT_NEAR(10 - coin.transform().position().x, remaining * 0.88f, 1e-4);

  // A long frame carries the coin past the torso, a coin on the torso stays put.
  s.w.frames(1, 0.25);
  // 6 times 0.25 s is 1.5, so the coin moves one and a half times the remaining distance. The step
  // is not cut off at the torso.
  EXPECT_GT(coin.transform().position().x, 10);
  // Here the distance is 0 and so is every step, whatever the speed.
  coin.transform().setPosition({10, 0, 0});
  s.w.frames(3);
  EXPECT_EQ(coin.transform().position(), (td::Vec3{10, 0, 0}));
}

TEST(CoinGlide, ACoinWithoutATorsoLooksAgainSoItFollowsALateAndARevivedCharacter) {
  Scene s;
  td::Object& coin = s.place("coin", {0, 0, 0});
  s.w.frames(20);
  EXPECT_EQ(coin.transform().position(), (td::Vec3{0, 0, 0}));
  s.add(standIn({0, 4}));
  s.w.frames(20);
  // The clock for the speed runs from the coin's creation, torso or not. At speed 6 twenty frames
  // leave about 0.3 of the 4 units. At speed 1 the coin would have reached only about 1.3.
  EXPECT_GT(coin.transform().position().y, 3);
  // A revive replaces the character.
  s.w->destroy(&s.w.obj("Torso"));
  s.add(standIn({-4, 0}));
  s.w.frames(30);
  // The coin must drop the destroyed torso and head for the new one instead of staying near (0,
  // 4).
  EXPECT_LT(coin.transform().position().x, -3);
}

TEST(CoinCollection, TheTorsoCollectsAGlidingCoinWithABurstAndASoundThatBothGoAgain) {
  Scene s(json::array({toucher("Torso", "Player", {4, 1})}));
  s.place("coin", {0, 0, 0});
  // The count ends the loop after 100 frames, so a coin that never arrives fails the check below
  // instead of hanging the test.
  int frames = 0;
  while (s.count("Coin") == 1 && frames < 100) s.w.frames(1), ++frames;
  ASSERT_EQ(s.count("Coin"), 0) << "the coin never reached the torso";
  EXPECT_EQ(s.coins(), kStart + 2);

  td::Object& effect = s.w.obj("CoinEffect");
  // The coin is collected on touching the torso's circle, before it reaches the centre, so the
  // burst is near (4, 1) but not exactly there.
  EXPECT_LT(td::Vec2::distance(effect.transform().position().xy(), {4, 1}), 0.6f);
  EXPECT_TRUE(effect.getComponent<td::ParticleSystem>()->isPlaying());
  // The sound may use any of several clips, so only the start of the clip's name is compared, and
  // only plays from `CoinSound` count.
  size_t plays = 0;
  for (auto& r : s.w->service<td::AudioService>().recorder()->records())
    plays +=
        r.kind == td::AudioRecord::Kind::Play && r.source == "CoinSound" && r.clip.starts_with("sounds/coin");
  EXPECT_EQ(plays, 1u);

  s.w.seconds(0.3);
  EXPECT_EQ(s.count("CoinSound"), 0) << "the sound object outlived its clip";
  EXPECT_EQ(s.count("CoinEffect"), 1);
  // 0.3 + 0.85 = 1.15 s is just past the burst's 1.1 s, while the check before it shows that the
  // burst was still there at 0.3 s.
  s.w.seconds(0.85);
  EXPECT_EQ(s.count("CoinEffect"), 0) << "the burst outlived its 1.1 s";
}

// A coin sound built by hand, so that a test can choose the clip list, down to an empty one.
json sound(const json& clips) {
  return {
      {"name", "Sound"},
      {"components",
       {{{"type", "AudioSource"}}, {{"type", "CoinAudioScript"}, {"_audio", "."}, {"_audioclips", clips}}}}};
}

// A multiset keeps repeats, so its size is the number of plays and `count` gives the plays of one
// clip.
std::multiset<std::string> playedClips(Scene& s) {
  std::multiset<std::string> out;
  for (auto& r : s.w->service<td::AudioService>().recorder()->records())
    if (r.kind == td::AudioRecord::Kind::Play) out.insert(r.clip);
  return out;
}

TEST(CoinSound, PicksAmongItsClipsAndASingleClipAlwaysPlays) {
  Scene s;
  // Each object plays as soon as it is made, so no frame is needed before counting. Thirty picks
  // among three clips average ten each, and asking for more than 3 leaves room for chance.
  for (int i = 0; i < 30; ++i) s.place("coin_sound", {0, 0, 0});
  const auto played = playedClips(s);
  EXPECT_EQ(played.size(), 30u);
  for (const char* clip : {"sounds/coin.wav", "sounds/coin_1.wav", "sounds/coin_2.wav"})
    EXPECT_GT(played.count(clip), 3u) << clip;

  Scene one;
  // With one clip there is nothing to choose from, and each of the five objects must still play
  // it.
  for (int i = 0; i < 5; ++i) one.add(sound({"sounds/coin_2.wav"}));
  const auto single = playedClips(one);
  EXPECT_EQ(single.size(), 5u);
  EXPECT_EQ(single.count("sounds/coin_2.wav"), 5u);
}

TEST(CoinSound, WithoutClipsItLogsOneLinePlaysNothingAndGoes) {
  Scene s;
  s.add(sound(json::array()));
  // The line is logged while the object is being made, before any frame runs. The object itself is
  // gone only after the next frame.
  EXPECT_EQ(s.w->log().count("CoinAudioScript on 'Sound': _audioclips is empty, no coin sound"), 1u);
  EXPECT_TRUE(playedClips(s).empty());
  s.w.frames(1);
  EXPECT_EQ(s.count("Sound"), 0);
}

}  // namespace
