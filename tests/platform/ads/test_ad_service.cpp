// The advert service: events raised on other threads reach their handlers on the main thread, the
// scripted provider's three modes, and the in-window showcase with its countdown and close button.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/ads/ad_service.h"
#include "platform/ads/desktop_ad_provider.h"
#include "platform/ads/headless_ad_provider.h"
#include "platform/core/world.h"
#include "platform/render/register_render_types.h"
#include "platform/ui/button.h"
#include "platform/ui/register_ui_types.h"
#include "platform/ui/text.h"
#include "tests/support/temp_dir.h"

namespace {

// What one advert told its handlers, in order.
struct Events {
  // The handlers hold this object's address, so it must stay in place for as long as the advert
  // can still raise events.
  std::vector<std::string> seen;
  void watch(td::RewardedAd& ad) {
    ad.OnAdLoaded += [this] { seen.push_back("loaded"); };
    // The message is joined on without a separator because it brings its own, as in "failed to
    // load: no advert available for revive".
    ad.OnAdFailedToLoad += [this](const std::string& m) { seen.push_back("failed to load" + m); };
    ad.OnAdOpening += [this] { seen.push_back("opening"); };
    ad.OnAdFailedToShow += [this](const std::string&) { seen.push_back("failed to show"); };
    ad.OnUserEarnedReward += [this](const td::AdReward&) { seen.push_back("reward"); };
    ad.OnAdClosed += [this] { seen.push_back("closed"); };
  }
};

// Raises every event from a thread of its own and waits for it, so the event is surely off the main
// thread when it is raised.
class ThreadProvider final : public td::AdProvider {
 public:
  // The thread holds its own reference to the advert, and the join means that the event has been
  // raised by the time LoadAd returns. Without it, the checks made before the next frame would
  // prove nothing.
  void load(std::shared_ptr<td::RewardedAd> ad, const td::AdRequest&) override {
    std::thread([ad] { ad->raiseLoaded(); }).join();
  }
  void show(std::shared_ptr<td::RewardedAd> ad) override {
    std::thread([ad] {
      ad->raiseOpening();
      ad->raiseEarnedReward({});
      ad->raiseClosed();
    }).join();
  }
};

// Raising an event only queues it, and the next frame runs the handlers. The advert's state
// follows the same path, so IsLoaded() is still false after LoadAd returns and turns true with the
// frame.
TEST(AdService, EventsRaisedOnAnotherThreadRunTheirHandlersOnTheMainThread) {
  td::World w;
  auto& ads = w.service<td::AdService>();
  ads.setProvider(std::make_unique<ThreadProvider>());
  auto ad = ads.createRewardedAd("unit");
  std::vector<std::thread::id> ranOn;
  ad->OnAdLoaded += [&] { ranOn.push_back(std::this_thread::get_id()); };
  ad->OnUserEarnedReward += [&](const td::AdReward&) { ranOn.push_back(std::this_thread::get_id()); };

  ad->LoadAd({});
  EXPECT_TRUE(ranOn.empty()) << "a handler ran on the thread that raised the event";
  EXPECT_FALSE(ad->IsLoaded());
  w.frame(1.0 / 60);
  ASSERT_EQ(ranOn.size(), 1u);
  EXPECT_TRUE(ad->IsLoaded());
  ad->Show();
  w.frame(1.0 / 60);
  // One call for the load and one for the reward. Show() had raised all three of its events before
  // it returned, so this single frame also brings the closing that the state check below relies
  // on.
  ASSERT_EQ(ranOn.size(), 2u);
  for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(ad->state(), td::RewardedAd::State::Closed);
}

TEST(AdService, AnAdvertDroppedBeforeItsEventsArriveHearsNothing) {
  td::World w;
  auto ad = w.service<td::AdService>().createRewardedAd("unit");
  int calls = 0;
  ad->OnAdLoaded += [&] { ++calls; };
  ad->LoadAd({});
  // Drops the test's reference while the load's event is still waiting for a frame. The handler
  // writes to a local of the test, so a late call would be more than a wrong count.
  ad.reset();
  w.frame(1.0 / 60);
  EXPECT_EQ(calls, 0);
}

TEST(AdService, AnAdvertStillWaitingForTheMainThreadGoesWithTheWorld) {
  // Watches the advert without owning it. It is set before the reference is moved away, and it
  // expires only when the last owner is gone.
  std::weak_ptr<td::RewardedAd> left;
  {
    td::World w;
    auto ad = w.service<td::AdService>().createRewardedAd("unit");
    left = ad;
    // A worker hands its last reference to the main thread, and no frame comes to take it.
    td::RewardedAd::releaseOnMainThread(std::move(ad));
    // Still alive here, since the queue for the main thread now holds it. Only the end of the
    // world in this block can let it go.
    ASSERT_FALSE(left.expired());
  }
  EXPECT_TRUE(left.expired()) << "the advert and the queue it waits in keep each other alive";
}

// afterShow is the whole sequence from the load on, not just what Show() adds.
struct ModeCase {
  td::HeadlessAdProvider::Mode mode;
  std::vector<std::string> afterShow;
};

class HeadlessAdverts : public ::testing::TestWithParam<ModeCase> {};

TEST_P(HeadlessAdverts, ScriptedModes) {
  td::World w;
  auto& ads = w.service<td::AdService>();
  ads.setProvider(std::make_unique<td::HeadlessAdProvider>(w, GetParam().mode));
  auto ad = ads.createRewardedAd("revive-unit");
  Events e;
  e.watch(*ad);
  td::AdRequestBuilder b;
  ad->LoadAd(b.AddExtra("npa", "1").Build());
  ASSERT_EQ(w.log().lines().size(), 1u);
  EXPECT_EQ(w.log().lines()[0], "Advert request: unit revive-unit, extras npa=1");
  // Delivers the load's outcome before Show() is called, so the advert is shown in a settled
  // state.
  w.frame(1.0 / 60);
  ad->Show();
  w.frame(1.0 / 60);
  EXPECT_EQ(e.seen, GetParam().afterShow);
  EXPECT_EQ(w.time().timeScale, 1) << "time must run again once the advert is over";
}

// In Fail, Show() is called although the load failed. It has to report that it could not show,
// with no opening and no closing.
INSTANTIATE_TEST_SUITE_P(
    Modes, HeadlessAdverts,
    ::testing::Values(
        ModeCase{td::HeadlessAdProvider::Mode::Watch, {"loaded", "opening", "reward", "closed"}},
        ModeCase{td::HeadlessAdProvider::Mode::Close, {"loaded", "opening", "closed"}},
        ModeCase{td::HeadlessAdProvider::Mode::Fail,
                 {"failed to load: no advert to fill revive-unit (--adverts fail)", "failed to show"}}));

// The four files are one unit used for both adverts, a misspelt key, a negative time and an array
// in place of an object. Each must fail the world with a one-line message that names the file.
TEST(AdService, SettingsRefuseUnknownKeysAndSameUnits) {
  for (const char* bad : {R"({"coinUnit": "a", "reviveUnit": "a"})", R"({"coinUnits": "a"})",
                          R"({"loadSeconds": -1})", R"([1])"}) {
    const testsupport::TempDir dir("ads");
    std::ofstream(dir.path() / "ads.json") << bad;
    td::World::Options o;
    o.contentDir = dir.path().string();
    td::World w(o);
    // Called for its effect: this is where the file is asked for, and the failure is checked
    // straight after.
    w.service<td::AdService>().settings();
    EXPECT_TRUE(w.failed()) << bad;
    EXPECT_EQ(w.failure().find('\n'), std::string::npos);
    EXPECT_NE(w.failure().find("content/ads.json"), std::string::npos) << w.failure();
  }
}

// The desktop showcase, in a world with the real content and a fast load.
class DesktopAdverts : public ::testing::Test {
 protected:
  // The showcase is built from the content, so the render and interface types have to be
  // registered before any advert is shown. The scene itself is empty.
  DesktopAdverts() {
    td::World::Options o;
    o.contentDir = TUGDOLL_CONTENT_DIR;
    world = std::make_unique<td::World>(o);
    td::registerRenderTypes(world->types());
    td::registerUiTypes(world->types());
    world->loadSceneFromJson(nlohmann::json::parse(R"({"objects": []})"), "Test", 3);
  }
  // Works on a copy of the settings, so the changes reach only this provider. The service takes
  // ownership, and the returned reference is good until another provider is set or the world goes.
  td::DesktopAdProvider& provider(bool fail = false) {
    td::AdSettings s = world->service<td::AdService>().settings();
    s.loadSeconds = 0.01;
    s.failLoads = fail;
    auto p = std::make_unique<td::DesktopAdProvider>(*world, s);
    auto& ref = *p;
    world->service<td::AdService>().setProvider(std::move(p));
    return ref;
  }
  // Frames until the worker's load has reached the main thread.
  void loadAndWait(td::RewardedAd& ad) {
    ad.LoadAd({});
    // The sleep gives the worker real time and the frame lets its event in, so both are needed.
    // After 200 rounds, at least a second, the loop gives up with the advert still loading, and
    // the caller's checks then fail.
    for (int i = 0; i < 200 && ad.state() == td::RewardedAd::State::Loading; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      world->frame(1.0 / 60);
    }
  }
  std::unique_ptr<td::World> world;
};

TEST_F(DesktopAdverts, WatchedToTheEndRewardsThenClosesWhenThePlayerCloses) {
  auto& p = provider();
  auto ad = world->service<td::AdService>().createRewardedAd("coins");
  Events e;
  e.watch(*ad);
  loadAndWait(*ad);
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  ASSERT_NE(p.showcase(), nullptr);
  EXPECT_EQ(world->time().timeScale, 0) << "game time must stand still under the advert";
  auto* countdown = p.showcase()->findChild(td::DesktopAdProvider::kCountdown)->getComponent<td::Text>();
  EXPECT_EQ(countdown->text(), "Reward in 5");
  // 61 frames are just over one second, which takes the countdown from 5 to 4. The 242 that follow
  // make 303 in all, or 5.05 seconds, just past the end.
  for (int i = 0; i < 61; ++i) world->frame(1.0 / 60);
  EXPECT_EQ(countdown->text(), "Reward in 4");
  for (int i = 0; i < 4 * 60 + 2; ++i) world->frame(1.0 / 60);
  EXPECT_EQ(e.seen, (std::vector<std::string>{"loaded", "opening", "reward"}));
  // Game time stood still through all those frames while the countdown ran, so the countdown
  // cannot be driven by deltaTime.
  EXPECT_EQ(world->time().deltaTime, 0);

  p.showcase()->findChild(td::DesktopAdProvider::kCloseButton)->getComponent<td::Button>()->click();
  world->frame(1.0 / 60);
  EXPECT_EQ(e.seen.back(), "closed");
  EXPECT_EQ(p.showcase(), nullptr);
  EXPECT_EQ(world->time().timeScale, 1);
}

TEST_F(DesktopAdverts, ClosedEarlyGivesNoReward) {
  auto& p = provider();
  auto ad = world->service<td::AdService>().createRewardedAd("coins");
  Events e;
  e.watch(*ad);
  loadAndWait(*ad);
  ad->Show();
  for (int i = 0; i < 120; ++i) world->frame(1.0 / 60);
  p.close();
  // The advert was closed after 2 of its 5 seconds. These 300 frames go well past the moment the
  // reward would have come, so one still pending would show up.
  for (int i = 0; i < 5 * 60; ++i) world->frame(1.0 / 60);
  EXPECT_EQ(e.seen, (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST_F(DesktopAdverts, AShowcaseThatCannotBeShownLetsTimeRunAgain) {
  td::AdSettings s = world->service<td::AdService>().settings();
  s.loadSeconds = 0.01;
  // The load does not depend on the showcase, so it succeeds, and the missing name matters only
  // when the advert is shown. By then time may already have been stopped, which the failure has to
  // undo.
  s.showcase = "no_such_showcase";
  world->service<td::AdService>().setProvider(std::make_unique<td::DesktopAdProvider>(*world, s));
  auto ad = world->service<td::AdService>().createRewardedAd("coins");
  Events e;
  e.watch(*ad);
  loadAndWait(*ad);
  ad->Show();
  world->frame(1.0 / 60);
  EXPECT_EQ(e.seen, (std::vector<std::string>{"loaded", "failed to show"}));
  EXPECT_EQ(world->time().timeScale, 1);
  EXPECT_TRUE(ad->IsLoaded()) << "a failed show must leave the advert for another try";
}

TEST_F(DesktopAdverts, AFailingLoadIsReportedWithItsMessage) {
  // Sets failLoads. The wait below still ends early, because a failed load also takes the advert
  // out of its loading state.
  provider(true);
  auto ad = world->service<td::AdService>().createRewardedAd("revive");
  Events e;
  e.watch(*ad);
  loadAndWait(*ad);
  EXPECT_EQ(e.seen, (std::vector<std::string>{"failed to load: no advert available for revive"}));
  EXPECT_FALSE(ad->IsLoaded());
}

}  // namespace
