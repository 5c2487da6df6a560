// The rewarded adverts in the shipped scenes: the coin advert in the main menu, the revive advert on the
// persistent object with the death panel's countdown in level 1.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "game/ads/radial_ads_timer.h"
#include "game/ads/rewarded_coins.h"
#include "game/ads/rewarded_revive.h"
#include "game/level_flow/game_manager.h"
#include "platform/ads/ad_service.h"
#include "platform/ads/headless_ad_provider.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/headless_audio_device.h"
#include "platform/storage/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "tests/support/game_world.h"

namespace {

using Mode = td::HeadlessAdProvider::Mode;
// The death panel opens four seconds after the kill. The extra tenth of a second makes sure it is
// open, and means that its countdown has already been running for about that long.
constexpr double kDeathPanelAfter = 4.1;

// The world's advert service takes ownership of the new provider. Call this before a scene is
// opened, because the adverts are requested as the scenes start, and those first requests should
// already meet the chosen mode.
void useAdverts(gametest::GameWorld& w, Mode mode) {
  w->service<td::AdService>().setProvider(std::make_unique<td::HeadlessAdProvider>(*w, mode));
}

// The cast is to a reference, so a world with another kind of audio device throws here instead of
// handing back a null pointer.
const td::HeadlessAudioDevice& sounds(gametest::GameWorld& w) {
  return dynamic_cast<const td::HeadlessAudioDevice&>(w->service<td::AudioService>().device());
}

int coins(gametest::GameWorld& w) {
  return PersistanceManager::Instance(*w)->carData.coins;
}

bool logged(gametest::GameWorld& w, const std::string& line) {
  const auto& lines = w->log().lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A line counts when the prefix is found at position 0; the comparison gives 0 or 1 and is added
// to n. Unlike logged(), which wants the whole line, this also matches lines with varying endings.
size_t countLogged(gametest::GameWorld& w, const std::string& prefix) {
  size_t n = 0;
  for (const auto& l : w->log().lines()) n += l.rfind(prefix, 0) == 0;
  return n;
}

// The button is clicked directly, without a pointer position. A missing object fails the test, but
// the assertion returns only from this helper.
void tap(gametest::GameWorld& w, const std::string& name) {
  td::Object* o = w->find(name);
  ASSERT_NE(o, nullptr) << name;
  o->getComponent<td::Button>()->click();
}

// ---------------------------------------------------------------- coins

TEST(RewardedCoins, AWatchedAdvertAddsAThousandCoinsWithFifteenQuickSounds) {
  gametest::GameWorld w;
  w.openMenu();
  w.frames(2);
  const int before = coins(w);
  auto& device = const_cast<td::HeadlessAudioDevice&>(sounds(w));
  // Sounds played while the menu opened are dropped, so that the count of fifteen below covers
  // only those of the reward.
  device.clearRecords();
  tap(w, "CoinAdButton");
  w.frames(2);
  EXPECT_EQ(coins(w), before + 1000);
  w.seconds(1);
  EXPECT_EQ(coins(w), before + 1000) << "one reward, paid once";

  std::vector<td::AudioRecord> plays;
  for (const auto& r : device.records())
    if (r.clip == "sounds/coin.wav" && r.kind == td::AudioRecord::Kind::Play) plays.push_back(r);
  ASSERT_EQ(plays.size(), 15u);
  for (const auto& p : plays) {
    EXPECT_GE(p.pitch, 2.5f);
    EXPECT_LE(p.pitch, 2.6f);
  }
  // The next advert is asked for as soon as this one closes.
  EXPECT_EQ(countLogged(w, "Advert request: unit tugdoll-rewarded-coins"), 2u);
}

TEST(RewardedCoins, AnAdvertClosedEarlyOrNotLoadedPaysNothing) {
  // Each mode gets a fresh world, so neither log lines nor coins from the first pass reach the
  // second.
  for (Mode mode : {Mode::Close, Mode::Fail}) {
    gametest::GameWorld w;
    useAdverts(w, mode);
    w.openMenu();
    w.frames(2);
    const int before = coins(w);
    tap(w, "CoinAdButton");
    w.frames(3);
    EXPECT_EQ(coins(w), before);
    if (mode == Mode::Fail) {
      EXPECT_TRUE(
          logged(w, "Ad failed to load: no advert to fill tugdoll-rewarded-coins-v1 (--adverts fail)"));
      // The tap found nothing loaded and asked again, once.
      EXPECT_EQ(countLogged(w, "Advert request:"), 3u);  // coins twice, revive once
    }
  }
}

TEST(RewardedCoins, WithoutAnAudioSourceTheCoinsArePaidAnyway) {
  gametest::GameWorld w;
  w.openMenu();
  w.frames(2);
  auto& ad = w.get<Rewarded_Coins>("MenuCanvas/TopBar/CoinAdButton");
  // The component loses its reference to the audio source before the tap, so the payment must not
  // depend on a sound being played.
  ad._audio.reset();
  const int before = coins(w);
  tap(w, "CoinAdButton");
  w.frames(3);
  EXPECT_EQ(coins(w), before + 1000);
}

TEST(RewardedCoins, TheSoundsWaitWhileTimeStandsStill) {
  gametest::GameWorld w;
  w.openMenu();
  w.frames(2);
  auto& device = const_cast<td::HeadlessAudioDevice&>(sounds(w));
  device.clearRecords();
  tap(w, "CoinAdButton");
  w.frames(1);  // the reward has arrived; the sounds have begun at most
  const size_t early = device.playCount("sounds/coin.wav");
  EXPECT_LT(early, 3u);
  // The sounds follow the game's scaled time. At scale 0 the count must stay where it was, and
  // once time runs again the rest must follow up to exactly fifteen, with none lost or repeated.
  w->setTimeScale(0);
  w.seconds(1);
  EXPECT_EQ(device.playCount("sounds/coin.wav"), early);
  w->setTimeScale(1);
  w.seconds(1);
  EXPECT_EQ(device.playCount("sounds/coin.wav"), 15u);
}

TEST(AdvertRequests, NonPersonalisedUnlessThePreferencesHoldConsent) {
  for (const bool consent : {false, true}) {
    gametest::GameWorld w;
    // The preference is stored before the menu opens, because the first requests go out then and
    // already carry the matching extras.
    if (consent)
      td::Preferences(std::filesystem::path(BinarySerializer::persistentDataPath) /
                      td::Preferences::kFileName)
          .setString("Consent", "");  // any value counts
    w.openMenu();
    w.frames(2);
    const std::string extras = consent ? ", extras none" : ", extras npa=1";
    EXPECT_TRUE(logged(w, "Advert request: unit tugdoll-rewarded-revive-v1" + extras)) << consent;
    EXPECT_TRUE(logged(w, "Advert request: unit tugdoll-rewarded-coins-v1" + extras)) << consent;
  }
}

// ---------------------------------------------------------------- revive

class Revive : public ::testing::Test {
 protected:
  // The subscription is made only once the level has been entered, so the character's first spawn
  // is not recorded and spawnedAt holds just the revivals.
  void enter(Mode mode = Mode::Watch) {
    useAdverts(w, mode);
    ASSERT_TRUE(w.enterFromMenu("Level 1")) << w->failure();
    spawned_ = w.session().characterSpawned.subscribe(
        [this](td::Object& root) { spawnedAt.push_back(root.transform().position()); });
  }
  // The manager is looked up afresh on each call, since a reload replaces it. It may only be
  // called while a level is loaded, because the result is dereferenced without a check.
  GameManager& gm() { return *w->findObjectOfType<GameManager>(); }
  td::Object& deadPanel() { return *gm().PlayerDeadPanel; }
  td::Image& countdown() { return w.get<td::Image>("ReviveTimer"); }
  /// Moves the character by dx, kills it and waits for the death panel; returns the torso's x.
  float dieAt(float dx) {
    // The parts are shifted by the same dx, so the body keeps its shape and its joints are not
    // stretched by the move.
    for (auto& part : gm()._player->children()) {
      td::Vec3 p = part->transform().position();
      part->transform().setPosition({p.x + dx, p.y, p.z});
    }
    w.frames(1);
    const float x = w->find("Torso")->transform().position().x;
    w.session().KillPlayer = true;
    w.seconds(kDeathPanelAfter);
    return x;
  }

  // Members are destroyed in reverse order, so the subscription goes first, while the vector its
  // callback fills and the world still exist. Keep spawned_ declared last.
  gametest::GameWorld w;
  std::vector<td::Vec3> spawnedAt;

 private:
  Subscription spawned_;
};

TEST_F(Revive, AWatchedAdvertBringsTheCharacterBackWhereItDiedWithABubble) {
  enter();
  const float x = dieAt(12);
  ASSERT_TRUE(deadPanel().activeInHierarchy());
  tap(w, "Revive");
  w.frames(2);
  ASSERT_EQ(spawnedAt.size(), 1u);
  EXPECT_NEAR(spawnedAt[0].x, x, 0.05f);
  EXPECT_NEAR(spawnedAt[0].y, 6.31f, 1e-4f);
  EXPECT_FALSE(w.session().KillPlayer);
  EXPECT_FALSE(deadPanel().activeInHierarchy());
  EXPECT_TRUE(w.session().isBubbleEnabled);
  EXPECT_EQ(w->time().timeScale, 1);
  // The bubble carries the whole character: the new one holds together.
  w.seconds(1);
  const td::Vec3 torso = w->find("Torso")->transform().position();
  const td::Vec3 neck = w->find("Neck")->transform().position();
  // A character whose joints had come apart would drift away from itself during the second just
  // played. Depth is left out of the distance.
  EXPECT_LT(std::hypot(neck.x - torso.x, neck.y - torso.y), 1.2f);
  EXPECT_FALSE(w.session().KillPlayer);
}

TEST_F(Revive, AnAdvertClosedEarlyLeavesTheCharacterDeadAndTheCountdownRunning) {
  enter(Mode::Close);
  dieAt(3);
  tap(w, "Revive");
  w.frames(2);
  // The fill is read after the advert has closed, so the drop checked below shows that the
  // countdown goes on afterwards.
  const float fill = countdown().fillAmount();
  w.seconds(0.5);
  EXPECT_TRUE(spawnedAt.empty());
  EXPECT_TRUE(w.session().KillPlayer);
  EXPECT_TRUE(deadPanel().activeInHierarchy());
  EXPECT_LT(countdown().fillAmount(), fill);
}

TEST_F(Revive, EveryDeathOfALevelCanBeRevivedAndTheCountdownStartsFullEachTime) {
  enter();
  for (int i = 0; i < 3; ++i) {
    dieAt(2);
    // The ring loses a fifth per second and has run for about a tenth of a second, so it should
    // stand near 0.98. One that had kept running through the six seconds between two deaths would
    // be empty.
    EXPECT_LT(countdown().fillAmount(), 1.0f);
    EXPECT_GT(countdown().fillAmount(), 0.5f);
    tap(w, "Revive");
    w.frames(2);
    ASSERT_EQ(spawnedAt.size(), static_cast<size_t>(i + 1));
    EXPECT_FALSE(deadPanel().activeInHierarchy());
    w.seconds(6);  // the bubble goes and the next death is an ordinary one
  }
}

TEST_F(Revive, ARewardForALivingCharacterChangesNothing) {
  enter();
  // The component belongs to the persistent object, so this pointer stays valid when the scene
  // changes below.
  auto* revive = PersistanceManager::Instance(*w)->getComponent<Rewarded_Revive>();
  td::Object* before = gm()._player.get();
  // The handler is called directly, as if a reward arrived late, with no advert and no death
  // before it.
  revive->HandleUserEarnedReward();
  EXPECT_EQ(gm()._player.get(), before);
  EXPECT_TRUE(logged(w, "Revive reward: the character is alive"));
  // After the level is left there is no level to revive in.
  w->loadScene(0);
  w.frames(2);
  revive->HandleUserEarnedReward();
  EXPECT_TRUE(logged(w, "Revive reward: no level to revive in"));
}

TEST_F(Revive, WithoutAdvertsTheEmptyCountdownReloadsTheLevelAfterAboutFiveSeconds) {
  enter(Mode::Fail);
  dieAt(0);
  // Requests made on the way into the level have failed already, so only the increase after the
  // tap is checked.
  const size_t failures = countLogged(w, "Ad failed to load");
  tap(w, "Revive");  // nothing loaded: a fresh request, which fails as well
  w.frames(2);
  EXPECT_EQ(countLogged(w, "Ad failed to load"), failures + 1);
  EXPECT_TRUE(spawnedAt.empty());

  GameManager* before = &gm();
  // This works back to the moment the panel opened: dieAt waits 4.1 s, of which the last 0.1 s is
  // after the opening, and two more frames followed the tap. The five seconds are measured from
  // there.
  const double from = w->time().time - (kDeathPanelAfter - 4.0) - 2 * gametest::kFrame;
  double after = -1;
  for (int i = 0; i < 400 && after < 0; ++i) {
    w.frames(1);
    // A different manager object is the sign that the level was reloaded. The old pointer is only
    // compared, not followed.
    if (w->findObjectOfType<GameManager>() != before) after = w->time().time - from;
  }
  EXPECT_NEAR(after, 5, 0.1);
  EXPECT_EQ(w->activeSceneName(), "Level 1");
}

TEST_F(Revive, TheCountdownLastsFiveSecondsAtAnyFrameRate) {
  for (const double frame : {1.0 / 60, 1.0 / 30, 0.1}) {
    SCOPED_TRACE(frame);
    enter(Mode::Fail);
    dieAt(0);
    const float full = countdown().fillAmount();
    // The number of frames is rounded to fill one second: 60, 30 or 10. Plain truncation could
    // lose a frame when the division comes out just below a whole number. One second of five must
    // take 0.2 off the ring.
    w.frames(static_cast<int>(std::lround(1 / frame)), frame);  // one second
    EXPECT_NEAR(full - countdown().fillAmount(), 0.2, 0.01);
  }
}

TEST_F(Revive, AnEmptyCountdownAsksForOneReloadEvenWithManyStepsInAFrame) {
  enter(Mode::Fail);
  dieAt(0);
  auto& device = const_cast<td::HeadlessAudioDevice&>(sounds(w));
  device.clearRecords();
  GameManager* before = &gm();
  // Eighty frames of 0.1 s are eight seconds, more than the countdown needs, so the loop ends with
  // the reload or fails at the assertion below.
  for (int i = 0; i < 80 && w->findObjectOfType<GameManager>() == before; ++i) w.frames(1, 0.1);
  ASSERT_NE(w->findObjectOfType<GameManager>(), before);
  // The click sound stands for the request to reload: a countdown that asked again in the same
  // long frame would play it twice.
  EXPECT_EQ(device.playCount("sounds/click.wav"), 1u);
}

TEST_F(Revive, TheCountdownStandsStillWhilePaused) {
  enter();
  dieAt(0);
  const float fill = countdown().fillAmount();
  gm().Pause();
  w.seconds(2);
  EXPECT_EQ(countdown().fillAmount(), fill);
  gm().Resume();
  w.seconds(0.5);
  EXPECT_LT(countdown().fillAmount(), fill);
}

TEST(RadialAdsTimer, WithoutALevelControllerItLogsOnceAndStaysStill) {
  gametest::GameWorld w;
  w.load(nlohmann::json::parse(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
    "children": [{"name": "Ring", "components": [{"type": "Image", "imageType": "filled"},
                                                  {"type": "RadialAdsTimer"}]}]}]})"));
  // Six seconds would empty a five-second countdown, so a full ring shows that it never started.
  // The message must still appear only once, although many frames pass without a manager.
  w.seconds(6);
  EXPECT_EQ(w.get<td::Image>("Canvas/Ring").fillAmount(), 1.0f);
  EXPECT_EQ(countLogged(w, "RadialAdsTimer: no GameManager"), 1u);
}

}  // namespace
