#include <gtest/gtest.h>

#include "recorder.h"

using coretest::journal;
using coretest::Recorder;

namespace {

class Timed : public td::Behaviour {
  TD_COMPONENT(Timed)
 public:
  int ticks = 0;
  int frames = 0;
  double lastWake = -1;
  td::Routine Ticker(double every) {
    for (;;) {
      co_await td::WaitSeconds{every};
      ++ticks;
      lastWake = world().time().time;
    }
  }
  td::Routine CountFrames() {
    for (;;) {
      co_await td::NextFrame{};
      ++frames;
    }
  }
  td::Routine DestroySelfLater() {
    co_await td::WaitSeconds{0.1};
    world().destroy(&object());
    ++ticks;  // the routine may still finish this step after destroying its own object
  }
  td::Routine StartTickerAfter(double wait, double every) {
    co_await td::WaitSeconds{wait};
    startRoutine(Ticker(every));
  }
  void Poke() { ++ticks; }
  // Write to the journal, which outlives the component, so calls after its destruction would show.
  void A() { journal().push_back("A"); }
  void B() { journal().push_back("B"); }
};
void Timed::reflect(td::Reflect<Timed>& r) {
  r.op("Poke", &Timed::Poke).op("A", &Timed::A).op("B", &Timed::B);
}
TD_DEFINE_COMPONENT(Timed)

class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override { journal().clear(); }
  void run(int frames, double dt = 1.0 / 60) {
    for (int i = 0; i < frames; ++i) world.frame(dt);
  }
  td::World world;
};

}  // namespace

TEST_F(TimeTest, WaitsCountGameTimeAndStandStillAtTimeScaleZero) {
  auto& t = world.createObject("t").addComponent<Timed>();
  auto& rec = world.createObject("r").addComponent<Recorder>();
  t.startRoutine(t.Ticker(1.0));
  t.invoke("Poke", 2.0);
  run(61);  // just past one second
  EXPECT_EQ(t.ticks, 1);
  world.setTimeScale(0);
  const int steps = rec.Steps;
  const double sceneTime = world.time().timeSinceSceneLoad;
  run(600);                     // ten seconds of real time
  EXPECT_EQ(t.ticks, 1);        // neither the routine nor the delayed call moved
  EXPECT_EQ(rec.Steps, steps);  // no physics steps
  EXPECT_EQ(rec.Frames, 661);   // frames go on
  EXPECT_EQ(world.time().deltaTime, 0.0);
  EXPECT_DOUBLE_EQ(world.time().timeSinceSceneLoad, sceneTime);
  world.setTimeScale(1);
  run(60);
  EXPECT_EQ(t.ticks, 3);  // the second tick and the delayed call
  EXPECT_FALSE(t.isInvoking("Poke"));
}

TEST_F(TimeTest, NextFrameResumesOncePerFrame) {
  auto& t = world.createObject("t").addComponent<Timed>();
  t.startRoutine(t.CountFrames());
  run(5);
  EXPECT_EQ(t.frames, 5);
}

TEST_F(TimeTest, RoutinesEndWithTheirObjectsDestructionOrDeactivation) {
  auto& a = world.createObject("a");
  auto& ta = a.addComponent<Timed>();
  ta.startRoutine(ta.Ticker(0.1));
  auto& b = world.createObject("b");
  auto& tb = b.addComponent<Timed>();
  tb.startRoutine(tb.Ticker(0.1));
  run(7);
  EXPECT_EQ(ta.ticks, 1);
  b.setActive(false);
  run(30);
  EXPECT_EQ(tb.ticks, 1);  // deactivation ended it; showing the object does not bring it back
  b.setActive(true);
  run(30);
  EXPECT_EQ(tb.ticks, 1);
  td::Handle<Timed> ha(&ta);
  world.destroy(&a);
  run(30);
  EXPECT_FALSE(ha);
}

TEST_F(TimeTest, ARoutineMayDestroyItsOwnObject) {
  auto& t = world.createObject("t").addComponent<Timed>();
  t.startRoutine(t.DestroySelfLater());
  run(20);
  EXPECT_EQ(world.find("t"), nullptr);
}

// Frames where every routine sleeps are skipped as a whole: a routine that wakes sooner than the rest,
// wherever it was started, must still wake on its frame.
TEST_F(TimeTest, ASoonerRoutineStartedLaterWakesOnItsOwnFrame) {
  auto& slow = world.createObject("slow").addComponent<Timed>();
  auto& fast = world.createObject("fast").addComponent<Timed>();
  slow.startRoutine(slow.Ticker(10));
  run(30, 0.02);                        // 0.6 s
  fast.startRoutine(fast.Ticker(0.1));  // between frames
  run(6, 0.02);
  EXPECT_EQ(fast.ticks, 1);
  EXPECT_NEAR(fast.lastWake, 0.7, 0.021);
  fast.stopAllRoutines();
  run(10, 0.02);
  EXPECT_EQ(fast.ticks, 1);
  fast.startRoutine(fast.StartTickerAfter(0.1, 0.2));  // started from inside a routine
  run(16, 0.02);
  EXPECT_EQ(fast.ticks, 2);
  EXPECT_NEAR(fast.lastWake, 1.22, 0.021);
  EXPECT_EQ(slow.ticks, 0);
}

TEST_F(TimeTest, StopAllRoutinesAndCancelInvoke) {
  auto& t = world.createObject("t").addComponent<Timed>();
  t.startRoutine(t.Ticker(0.1));
  t.invoke("Poke", 0.1);
  t.stopAllRoutines();
  t.cancelInvoke("Poke");
  run(30);
  EXPECT_EQ(t.ticks, 0);
}

TEST_F(TimeTest, DelayedCallsAreCancelledWithTheirObjectAndUnknownOperationsAreLogged) {
  auto& t = world.createObject("t").addComponent<Timed>();
  t.invoke("Poke", 0.5);
  t.invoke("NoSuchThing", 0.1);
  run(10);
  EXPECT_TRUE(world.log().contains("Timed has no operation 'NoSuchThing'"));
  world.destroy(&t.object());
  run(60);  // nothing is called on the destroyed component
}

TEST_F(TimeTest, TypedDelayedCallsCountGameTimeAndStandStillAtTimeScaleZero) {
  auto& t = world.createObject("t").addComponent<Timed>();
  t.invoke(&Timed::Poke, 0.5);
  run(29);  // just under half a second
  EXPECT_EQ(t.ticks, 0);
  world.setTimeScale(0);
  run(120);
  EXPECT_EQ(t.ticks, 0);
  world.setTimeScale(1);
  run(1);  // half a second of game time now
  EXPECT_EQ(t.ticks, 1);
  run(60);
  EXPECT_EQ(t.ticks, 1);  // once
}

TEST_F(TimeTest, TypedAndNamedDelayedCallsDueTogetherRunInTheOrderTheyWereMade) {
  auto& t = world.createObject("t").addComponent<Timed>();
  t.invoke(&Timed::B, 0.1);
  t.invoke("A", 0.1);
  t.invoke(&Timed::A, 0.1);
  t.invoke("B", 0.05);  // due earlier, but within the same frame
  world.frame(0.2);
  EXPECT_EQ(journal(), (std::vector<std::string>{"B", "A", "A", "B"}));
}

TEST_F(TimeTest, TypedDelayedCallsAreCancelledWithTheirObjectOrComponent) {
  auto& a = world.createObject("a").addComponent<Timed>();
  auto& b = world.createObject("b");
  auto& onB = b.addComponent<Timed>();
  auto& c = world.createObject("c").addComponent<Timed>();
  a.invoke(&Timed::A, 0.1);
  onB.invoke(&Timed::B, 0.1);
  c.invoke(&Timed::A, 0.1);
  c.invoke("A", 0.1);
  world.destroy(&a);
  world.destroy(&b);
  c.cancelInvoke("A");  // the name cancels only calls made by name...
  EXPECT_FALSE(c.isInvoking("A"));
  run(30);
  EXPECT_EQ(journal(), (std::vector<std::string>{"A"}));
  c.invoke(&Timed::B, 0.1);
  c.cancelInvoke();  // ...cancelling all of them takes the typed ones too
  run(30);
  EXPECT_EQ(journal(), (std::vector<std::string>{"A"}));
}

TEST_F(TimeTest, ATypedDelayedCallOfAnotherClassIsRefusedAndLogged) {
  auto& t = world.createObject("t").addComponent<Timed>();
  t.invoke(&Recorder::Ping, 0);
  run(2);
  EXPECT_TRUE(world.log().contains("delayed call: Timed was given an operation of a class it is not"));
  EXPECT_TRUE(journal().empty());
}

TEST_F(TimeTest, DestroyAfterADelayCountsGameTime) {
  auto& o = world.createObject("o");
  world.destroy(&o, 1.0);
  run(30);
  EXPECT_NE(world.find("o"), nullptr);
  world.setTimeScale(0);
  run(120);
  EXPECT_NE(world.find("o"), nullptr);
  world.setTimeScale(1);
  run(31);
  EXPECT_EQ(world.find("o"), nullptr);
}

TEST_F(TimeTest, FrameTimeIsCappedAndSmoothed) {
  world.frame(2.0);
  EXPECT_DOUBLE_EQ(world.time().unscaledDeltaTime, td::World::kMaxFrameTime);
  for (int i = 0; i < 100; ++i) world.frame(0.01);
  EXPECT_NEAR(world.time().smoothDeltaTime, 0.01, 1e-6);
  world.setTimeScale(0.5);
  world.frame(0.02);
  EXPECT_DOUBLE_EQ(world.time().deltaTime, 0.01);
}
