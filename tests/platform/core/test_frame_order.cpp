#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/input.h"
#include "recorder.h"

using coretest::journal;
using coretest::Recorder;
using Journal = std::vector<std::string>;

namespace {

// A service that notes every call it gets from the frame loop.
template <td::ServicePlace P, char Name>
class Probe final : public td::System {
 public:
  static constexpr td::ServicePlace kPlace = P;
  explicit Probe(td::World&) {}
  void input() override { note("input"); }
  void simulate(double) override { note("simulate"); }
  void draw() override { note("draw"); }

 private:
  static void note(const char* what) { journal().push_back(std::string(1, Name) + ":" + what); }
};

// Notes what the pointer looked like in its first start, physics step and frame handlers.
class PointerWatcher : public td::Behaviour {
  TD_COMPONENT(PointerWatcher)
 public:
  int steps = 0;
  bool heldAtStart = false, heldInFirstStep = false, pressedInFirstStep = false;
  void onStarted() override { heldAtStart = input().pointerHeld(); }
  void onPhysicsStep() override {
    if (steps++ > 0) return;
    heldInFirstStep = input().pointerHeld();
    pressedInFirstStep = input().pointerPressedThisFrame();
  }

 private:
  td::Input& input() const { return world().service<td::Input>(); }
};
void PointerWatcher::reflect(td::Reflect<PointerWatcher>&) {}
TD_DEFINE_COMPONENT(PointerWatcher)

// A drawing-place service that makes one service before its place and one after it on its first input.
class Maker final : public td::System {
 public:
  static constexpr td::ServicePlace kPlace = td::ServicePlace::Drawing;
  explicit Maker(td::World& world) : world_(world) {}
  void input() override {
    journal().push_back("M:input");
    world_.service<Probe<td::ServicePlace::Input, 'E'>>();
    world_.service<Probe<td::ServicePlace::Audio, 'L'>>();
  }

 private:
  td::World& world_;
};

class FrameOrder : public ::testing::Test {
 protected:
  void SetUp() override { journal().clear(); }
  td::World world;
};

}  // namespace

TEST_F(FrameOrder, OneFrameRunsInputStartsStepsFrameDelayedCallsAfterFrameThenDrawing) {
  world.service<Probe<td::ServicePlace::Physics, 'S'>>();
  auto& r = world.createObject("o").addComponent<Recorder>();
  r.Label = "r";
  r.verbose = true;
  r.invoke("Ping", 0);
  journal().clear();
  world.frame(0.02);
  EXPECT_EQ(journal(), (Journal{"S:input", "r:started", "r:step", "S:simulate", "r:frame", "r:ping",
                                "r:after", "S:draw"}));
}

TEST_F(FrameOrder, APressFedBeforeTheFrameIsSeenByItsStartsAndItsFirstPhysicsStep) {
  auto& in = world.service<td::Input>();
  auto& w = world.createObject("o").addComponent<PointerWatcher>();
  in.feedPointerDown({10, 10});
  world.frame(0.02);
  EXPECT_EQ(w.steps, 1);
  EXPECT_TRUE(w.heldAtStart);
  EXPECT_TRUE(w.heldInFirstStep);
  EXPECT_TRUE(w.pressedInFirstStep);
}

TEST_F(FrameOrder, ServicesRunByTheirPlaceWhateverTheOrderTheyWereFirstUsedIn) {
  using Late = Probe<td::ServicePlace::Audio, 'L'>;
  using EarlyA = Probe<td::ServicePlace::Input, 'A'>;
  using EarlyB = Probe<td::ServicePlace::Input, 'B'>;
  world.service<Late>();
  world.service<EarlyA>();
  world.service<EarlyB>();  // the same place as A: after it, the order they were made in
  world.frame(0.02);
  EXPECT_EQ(journal(), (Journal{"A:input", "B:input", "L:input", "A:simulate", "B:simulate", "L:simulate",
                                "A:draw", "B:draw", "L:draw"}));

  // A replaced service takes the place of its type again, behind the others of that place.
  journal().clear();
  world.installService(std::make_unique<EarlyA>(world));
  world.frame(0.0);
  EXPECT_EQ(journal(), (Journal{"B:input", "A:input", "L:input", "B:draw", "A:draw", "L:draw"}));
}

TEST_F(FrameOrder, AServiceMadeDuringAPhaseRunsInItOnlyWhenItsPlaceIsStillToCome) {
  world.service<Maker>();
  world.frame(0.0);
  EXPECT_EQ(journal(), (Journal{"M:input", "L:input", "E:draw", "L:draw"}));
  journal().clear();
  world.frame(0.0);
  EXPECT_EQ(journal(), (Journal{"E:input", "M:input", "L:input", "E:draw", "L:draw"}));
}

TEST_F(FrameOrder, CappedFramesDropNoTimeAtAnyStepLength) {
  auto& r = world.createObject("o").addComponent<Recorder>();
  for (const double step : {0.02, 0.01, 0.005, 1.0 / 60}) {
    world.setStepLength(step);
    const int before = r.Steps;
    // Three frames each capped at 1/3 s: one second of game time.
    for (int i = 0; i < 3; ++i) world.frame(1.0);
    EXPECT_EQ(r.Steps - before, static_cast<int>(std::lround(1.0 / step))) << "step " << step;
  }
}

TEST_F(FrameOrder, AboveTimeScaleOneAFrameRunsNoMoreStepsThanACappedFrameHolds) {
  auto& r = world.createObject("o").addComponent<Recorder>();
  world.setTimeScale(3);
  world.frame(1.0);  // a whole second of game time at 0.02
  EXPECT_EQ(r.Steps, 17);
  world.setTimeScale(1);
  world.frame(0.02);
  EXPECT_EQ(r.Steps, 18);  // the rest was dropped, not carried over
}
