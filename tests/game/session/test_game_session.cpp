// The game-wide state belongs to one world: two levels run side by side without touching each other,
// and the session tells its subscribers what happens as it happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level_flow/game_manager.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "game/session/game_session.h"
#include "tests/support/ragdoll_level.h"

namespace {

using ragdoll::Level;

// Changes one world's session, save and pause state and looks for traces in another, then follows
// the session's events and the event type beneath them. Assigning KillPlayer is itself what tells
// a death, at once and without a frame, so the tests write the field and count calls straight
// after. Handlers stay subscribed through tokens, and resetting a token ends its subscription.
TEST(GameSession, TwoLevelsInOneProcessKeepTheirOwnState) {
  Level a, b;
  a.settle();
  b.settle();
  ASSERT_NE(PersistanceManager::Instance(*a.w), nullptr);
  ASSERT_NE(PersistanceManager::Instance(*b.w), nullptr);
  EXPECT_NE(PersistanceManager::Instance(*a.w), PersistanceManager::Instance(*b.w));

  a.data().coins = 5;
  a.gm().Pause();
  a.w.session().KillPlayer = true;
  a.w.session().isBubbleEnabled = true;
  a.w.session().MakeCoinsZero = true;

  const float y = b.torso().y;
  b.holdAt(b.torso() + td::Vec2{0, 3});
  b.w.frames(10);
  GameSession& other = b.w.session();
  EXPECT_FALSE(other.KillPlayer);
  EXPECT_FALSE(other.GameIsPaused);
  EXPECT_FALSE(other.isBubbleEnabled);
  EXPECT_FALSE(other.MakeCoinsZero);
  EXPECT_EQ(b.w->time().timeScale, 1);
  EXPECT_EQ(b.data().coins, 1000);
  EXPECT_GT(b.torso().y, y + 0.5f) << "the second level did not run while the first was paused";
  EXPECT_EQ(b.part("ArmL").layer(), gametest::kCharacterLayer) << "the first level's bubble moved it";

  // This level has run no frame since KillPlayer was set; it is resumed first so that the next
  // frame is an unpaused one.
  a.gm().Resume();
  a.w.frames(1);
  EXPECT_TRUE(a.limb("ArmL").isBroken) << "the first level's death did not reach its own character";
  EXPECT_FALSE(b.limb("ArmL").isBroken);
}

TEST(GameSession, TellsDeathsOncePerCharacterAndEverySpawn) {
  Level L;
  L.settle();
  GameSession& s = L.w.session();
  int deaths = 0;
  std::vector<std::string> spawned;
  Subscription onDeath = s.playerKilled.subscribe([&] { ++deaths; });
  Subscription onSpawn =
      s.characterSpawned.subscribe([&](td::Object& root) { spawned.push_back(root.name()); });

  s.KillPlayer = true;
  s.KillPlayer = true;  // already dead: not a new death
  L.w.frames(2);
  EXPECT_EQ(deaths, 1);
  // The first character spawned while the level settled, before the subscription, so it is not
  // told here.
  EXPECT_TRUE(spawned.empty());

  L.gm().ContinueButton();
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(L.gm()._player->name(), spawned[0]);
  // The revival has to clear the flag, or the next assignment would count as already dead and tell
  // nothing.
  EXPECT_FALSE(s.KillPlayer);
  s.KillPlayer = true;
  EXPECT_EQ(deaths, 2) << "the revived character's death was not told";

  onDeath.reset();
  L.gm().ContinueButton();
  s.KillPlayer = true;
  EXPECT_EQ(deaths, 2) << "told after the subscription ended";
  EXPECT_EQ(spawned.size(), 2u);
}

// Handlers run in the order they subscribed. In the first telling `second` is dropped before its
// turn, and `late`, added midway, has to wait; in the second telling `late` runs last and is not
// added twice.
TEST(GameEvent, HandlersMayEndSubscriptionsWhileTheEventIsTold) {
  GameEvent<int> e;
  std::vector<std::string> calls;
  // Declared before `first` because that handler captures it by reference, though it is filled in
  // only later.
  Subscription second;
  Subscription first = e.subscribe([&](int v) {
    calls.push_back("first " + std::to_string(v));
    second.reset();  // dropped during the telling: not called this time
  });
  second = e.subscribe([&](int v) { calls.push_back("second " + std::to_string(v)); });
  Subscription late;
  Subscription third = e.subscribe([&](int v) {
    calls.push_back("third " + std::to_string(v));
    if (!late) late = e.subscribe([&](int w) { calls.push_back("late " + std::to_string(w)); });
  });
  e.emit(1);
  e.emit(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "third 1", "first 2", "third 2", "late 2"}));

  // A token that outlives its event ends quietly.
  Subscription outliving;
  {
    GameEvent<> gone;
    outliving = gone.subscribe([] {});
  }
  outliving.reset();
  EXPECT_FALSE(outliving);
}

}  // namespace
