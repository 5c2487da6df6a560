/*
 * Drives animators frame by frame and checks their states, the poses they write and the operations
 * their events call. A controller given as JSON goes into the world's animation library, a scene
 * then names it, and each frame moves the clip on, writes its curves, calls events and takes
 * transitions. The library entry and the EventSink type must be there before the scene loads,
 * because loading resolves both names. Parameters set between frames take effect when the next
 * frame runs. The last test feeds in faulty controllers and expects one-line errors.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/render/animator.h"
#include "platform/render/sprite_renderer.h"
#include "render_fixture.h"

namespace {

// Records the operations that animation events call.
class EventSink : public td::Behaviour {
  TD_COMPONENT(EventSink)
 public:
  // Calls in the order they arrived, so a test can check how often an event fired and also in what
  // sequence.
  std::vector<std::string> calls;
  void Ping() { calls.push_back("ping"); }
  void Say(std::string s) { calls.push_back("say " + s); }
};
// An event finds its operation by the name given here, and its "arg" becomes the string that Say
// receives. Without this registration an event naming Ping or Say would be refused when the scene
// loads.
void EventSink::reflect(td::Reflect<EventSink>& r) {
  r.op("Ping", &EventSink::Ping).op("Say", &EventSink::Say);
}
TD_DEFINE_COMPONENT(EventSink)

const char* kFlight = R"({"default":"Idle",
  "states":[{"name":"Idle"},{"name":"Fly","clip":"fly"},{"name":"Done"},{"name":"Pressed","clip":"press"}],
  "clips":{
    "fly":{"length":1,"curves":[{"property":"position","keys":[[0,[0,0,-10]],[1,[10,0,-10]]]}],
           "events":[{"time":1,"op":"Ping"}]},
    "press":{"curves":[{"path":"Child","property":"scale","keys":[[0,1],[0.5,2]]},
                       {"path":"Child","property":"alpha","keys":[[0,1],[0.5,0]]},
                       {"path":"Child/Leaf","property":"active","keys":[[0,true],[0.25,false]]}]}},
  "transitions":[{"from":"Idle","to":"Fly","trigger":"shop"},
                 {"from":"Fly","to":"Done","exitTime":1},
                 {"from":"Any","to":"Pressed","bool":"Clicked","value":true},
                 {"from":"Pressed","to":"Idle","bool":"Clicked","value":false}]})";

// Loads a camera with a child and a grandchild under the "flight" controller. The pointers are
// borrowed from the world and are valid while it lives. The flight's first key equals the camera's
// starting position, so starting the clip causes no jump.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = rendertest::makeWorld();
    world->types().add<EventSink>();
    world->service<td::AnimationLibrary>().add("flight", nlohmann::json::parse(kFlight));
    rendertest::load(*world, R"({"objects":[{"name":"Cam","position":[0,0,-10],
        "components":[{"type":"Animator","controller":"flight"},{"type":"EventSink"}],
        "children":[{"name":"Child","components":[{"type":"SpriteRenderer","sprite":"sprites/coin.svg"}],
                     "children":[{"name":"Leaf"}]}]}]})");
    cam = world->find("Cam");
    anim = cam->getComponent<td::Animator>();
    sink = cam->getComponent<EventSink>();
    // One frame runs before each test, so the animator is already in its default state, Idle, when
    // parameters are set.
    world->frame(0.1);
  }
  float x() const { return cam->transform().localPosition().x; }
  std::unique_ptr<td::World> world;
  td::Object* cam = nullptr;
  td::Animator* anim = nullptr;
  EventSink* sink = nullptr;
};

TEST_F(AnimatorTest, ATriggerStartsTheFlightWhoseEndCallsAnOperationAndMovesOn) {
  EXPECT_EQ(anim->currentState(), "Idle");
  anim->SetTrigger("shop");
  // The frame that takes a transition enters the new state at time 0 and does not spend its 0.1 s
  // on the clip, which is why x is exactly 0 and the halfway point comes after two frames of 0.25.
  world->frame(0.1);
  EXPECT_EQ(anim->currentState(), "Fly");
  EXPECT_FLOAT_EQ(x(), 0);
  world->frame(0.25);
  world->frame(0.25);
  EXPECT_NEAR(x(), 5, 1e-4);
  EXPECT_TRUE(sink->calls.empty());
  world->frame(0.25);
  // The clip reaches 1.0 here. This one frame has to write the last key, call the event at time 1
  // and take the transition with exit time 1, in such a way that none of them is lost to the
  // change of state.
  world->frame(0.25);
  EXPECT_NEAR(x(), 10, 1e-4);
  EXPECT_EQ(sink->calls, std::vector<std::string>{"ping"});  // the event at the clip's end
  EXPECT_EQ(anim->currentState(), "Done");                   // and the exit-time transition
  world->frame(0.25);
  EXPECT_EQ(sink->calls.size(), 1u);
  EXPECT_NEAR(x(), 10, 1e-4);  // the last pose stays
}

TEST_F(AnimatorTest, ABoolDrivesAChildByPathFromAnyState) {
  td::Object* child = world->find("Cam/Child");
  td::Object* leaf = world->find("Cam/Child/Leaf");
  anim->SetBool("Clicked", true);
  EXPECT_TRUE(anim->GetBool("Clicked"));
  // The transition from "Any" applies although Idle does not name it. As before, this frame enters
  // the clip at time 0.
  world->frame(0.1);
  EXPECT_EQ(anim->currentState(), "Pressed");
  // The clip is at 0.25, halfway to its keys at 0.5: scale 1 to 2 gives 1.5 and alpha 1 to 0 gives
  // 0.5. The active flag cannot be blended and switches on reaching its key at 0.25.
  world->frame(0.25);
  EXPECT_NEAR(child->transform().localScale().x, 1.5f, 1e-4);
  EXPECT_NEAR(child->getComponent<td::SpriteRenderer>()->color().a, 0.5f, 1e-4);
  EXPECT_FALSE(leaf->activeSelf());
  // Holding the bool does not restart the state.
  world->frame(0.25);
  EXPECT_EQ(anim->currentState(), "Pressed");
  EXPECT_NEAR(child->transform().localScale().x, 2, 1e-4);
  anim->SetBool("Clicked", false);
  world->frame(0.1);
  EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(AnimatorTest, AFinishedClipLeavesItsTargetsAloneUntilSomethingElseChangesThem) {
  td::Object* child = world->find("Cam/Child");
  td::Object* leaf = world->find("Cam/Child/Leaf");
  auto* sprite = child->getComponent<td::SpriteRenderer>();
  anim->SetBool("Clicked", true);
  // The first frame enters the state and the other seven add 1.75 s, while the last key is at 0.5.
  for (int i = 0; i < 8; ++i) world->frame(0.25);  // long past the clip's last keys
  ASSERT_EQ(anim->currentState(), "Pressed");
  // Holding its last keys, it writes nothing: the pose keeps its change stamp.
  const uint64_t stamp = child->transform().ownStamp();
  for (int i = 0; i < 3; ++i) world->frame(0.25);
  EXPECT_EQ(child->transform().ownStamp(), stamp);
  // What code changes meanwhile is put back the next frame, one target or all at once.
  struct Change {
    const char* what;
    std::function<void()> make;
  } changes[] = {
      {"scale",
       [&] {
         child->transform().setLocalScale({3, 3, 1});
       }},
      {"colour",
       [&] {
         sprite->setColor({1, 1, 1, 0.7f});
       }},
      {"active", [&] { leaf->setActive(true); }},
      {"all",
       [&] {
         child->transform().setLocalScale({5, 5, 5});
         sprite->setColor({1, 1, 1, 1});
         leaf->setActive(true);
       }},
  };
  // The changes run one after another on the same objects, and all three targets are checked after
  // each one. Restoring one target must therefore leave the other two at their last keys: scale 2,
  // alpha 0, inactive.
  for (const Change& c : changes) {
    c.make();
    world->frame(0.25);
    EXPECT_NEAR(child->transform().localScale().x, 2, 1e-4) << c.what;
    EXPECT_NEAR(sprite->color().a, 0, 1e-4) << c.what;
    EXPECT_FALSE(leaf->activeSelf()) << c.what;
  }
}

TEST_F(AnimatorTest, StandsStillWhileTheTimeScaleIsZero) {
  anim->SetTrigger("shop");
  world->frame(0.1);
  world->frame(0.25);
  // x is 2.5 here, a quarter of the way, so three more running frames would end the flight and
  // call Ping. The 20 frames below would show it if time moved.
  const float at = x();
  world->setTimeScale(0);
  // Set while time stands still: the value is kept, but the transition waits for the first frame
  // that runs again.
  anim->SetBool("Clicked", true);
  for (int i = 0; i < 20; ++i) world->frame(0.25);
  EXPECT_EQ(x(), at);
  EXPECT_EQ(anim->currentState(), "Fly");
  EXPECT_TRUE(sink->calls.empty());
  world->setTimeScale(1);
  world->frame(0.1);
  EXPECT_EQ(anim->currentState(), "Pressed");
}

TEST_F(AnimatorTest, ATriggerWaitsForAStateThatUsesItAndUnknownNamesAreLogged) {
  anim->SetBool("Clicked", true);
  world->frame(0.1);
  // A trigger that no transition can use yet stays pending and is not dropped at the end of the
  // frame.
  anim->SetTrigger("shop");  // Pressed has no transition on it
  world->frame(0.1);
  EXPECT_EQ(anim->currentState(), "Pressed");
  anim->SetBool("Clicked", false);
  // Two moves are due, Pressed to Idle on the bool and Idle to Fly on the trigger, and the state
  // is checked after two frames.
  world->frame(0.1);  // back in Idle, where the kept trigger fires
  world->frame(0.1);
  EXPECT_EQ(anim->currentState(), "Fly");
  anim->SetTrigger("nope");
  // Asked for twice, logged once, so a script that repeats a wrong name does not fill the log.
  anim->SetTrigger("nope");
  EXPECT_EQ(world->log().count("Animator on 'Cam': no trigger 'nope'"), 1u);
}

// Transitions are looked at again only when a parameter or the state changes or an exit time comes:
// each of those must still move the animator on the frame it happens.
TEST(AnimatorTransitions, ExitTimesAndParametersWakeAWaitingState) {
  // No "default" is given, so the first state listed, Wait, is the start. Its clip lasts 2 s,
  // which turns the exit times 0.5 and 1.5 into 1 s and 3 s.
  auto world = rendertest::makeWorld();
  world->service<td::AnimationLibrary>().add("gate", nlohmann::json::parse(R"({
      "states":[{"name":"Wait","clip":"two"},{"name":"Open"},{"name":"Late"},{"name":"Shut"}],
      "clips":{"two":{"length":2,"curves":[{"property":"scale","keys":[[0,1],[2,2]]}]}},
      "transitions":[{"from":"Wait","to":"Open","bool":"open","exitTime":0.5},
                     {"from":"Wait","to":"Late","exitTime":1.5},
                     {"from":"Open","to":"Shut","bool":"open","value":false},
                     {"from":"Shut","to":"Wait","trigger":"again"}]})"));
  rendertest::load(*world,
                   R"({"objects":[{"name":"Gate","components":[{"type":"Animator","controller":"gate"}]}]})");
  auto* anim = world->find("Gate")->getComponent<td::Animator>();
  world->frame(0.1);
  // The bool before the exit time, taken back: nothing moves.
  anim->SetBool("open", true);
  // The clip is at 0.1 + 0.2 = 0.3 s, normalised 0.15. A transition with both a bool and an exit
  // time needs both, so the bool alone does not move it.
  world->frame(0.2);
  anim->SetBool("open", false);
  for (int i = 0; i < 4; ++i) world->frame(0.2);  // normalised 0.55: past the first exit time
  EXPECT_EQ(anim->currentState(), "Wait");
  // The bool after it moves at once; a bool set again to what it holds changes nothing.
  anim->SetBool("open", true);
  // The exit time passed while the bool was off. It still counts as passed, so setting the bool is
  // enough to wake the state.
  world->frame(0.02);
  EXPECT_EQ(anim->currentState(), "Open");
  anim->SetBool("open", true);
  world->frame(0.02);
  EXPECT_EQ(anim->currentState(), "Open");
  anim->SetBool("open", false);
  world->frame(0.02);
  EXPECT_EQ(anim->currentState(), "Shut");
  // A trigger brings it back with the bool off: the later exit time alone moves it, on its frame.
  anim->SetTrigger("again");
  world->frame(0.02);
  ASSERT_EQ(anim->currentState(), "Wait");
  // Normalised time runs on beyond 1 although the clip does not loop, otherwise an exit time of
  // 1.5 could not be reached. The next frame makes 3.05 s, normalised 1.525, and crosses it.
  for (int i = 0; i < 14; ++i) world->frame(0.2);  // 2.8 s: normalised 1.4
  EXPECT_EQ(anim->currentState(), "Wait");
  world->frame(0.25);
  EXPECT_EQ(anim->currentState(), "Late");
}

TEST(AnimatorEvents, LoopingClipsRepeatTheirEventsWithArguments) {
  auto world = rendertest::makeWorld();
  world->types().add<EventSink>();
  world->service<td::AnimationLibrary>().add("blink", nlohmann::json::parse(R"({
      "states":[{"name":"Loop","clip":"blink"}],
      "clips":{"blink":{"length":0.5,"loop":true,
          "events":[{"time":0,"op":"Ping"},{"time":0.25,"op":"Say","arg":"hi"}]}}})"));
  rendertest::load(*world, R"({"objects":[{"name":"Star",
      "components":[{"type":"Animator","controller":"blink"},{"type":"EventSink"}]}]})");
  auto* sink = world->find("Star")->getComponent<EventSink>();
  // The starting state's first frame does count towards the clip: it covers 0 to 0.25 and calls
  // both events. Ping falls at 0, 0.5, 1, 1.5 and 2 s, Say at 0.25, 0.75, 1.25 and 1.75 s.
  for (int i = 0; i < 8; ++i) world->frame(0.25);  // two seconds: four passes
  int pings = 0, says = 0;
  // The conditional picks the counter itself, not its value, so the addition goes to one of the
  // two variables.
  for (auto& c : sink->calls) (c == "ping" ? pings : says) += 1;
  EXPECT_EQ(says, 4);
  EXPECT_EQ(pings, 5);  // each pass's start, the one at two seconds included
  EXPECT_EQ(sink->calls.front(), "ping");
  EXPECT_EQ(sink->calls[1], "say hi");
}

TEST(AnimatorContent, MistakesAreOneLineErrors) {
  // Each controller has one mistake. Only a piece of the message is given, because the full text
  // also says where the mistake is.
  struct Case {
    const char* controller;
    const char* message;
  } cases[] = {
      {R"({"states":[{"name":"A"}],"transitions":[{"from":"A","to":"Nope","trigger":"t"}]})",
       "transition 0: goes to 'Nope', which is no state"},
      {R"({"states":[{"name":"A","clip":"x"}]})", "state 0: plays clip 'x', which \"clips\" does not hold"},
      {R"({"states":[]})", "needs \"states\""},
      {R"({"states":[{"name":"A","clip":"c"}],"clips":{"c":{"curves":[{"property":"wobble","keys":[[0,1]]}]}}})",
       "curve 0: \"property\" 'wobble' is none of"},
      {R"({"states":[{"name":"A","clip":"c"}],"clips":{"c":{"curves":[{"property":"position","keys":[[1,[0,0]],[0,[1,1]]]}]}}})",
       "key 1: comes before the key ahead of it"},
      {R"({"states":[{"name":"A"}],"transitions":[{"from":"A","to":"A","trigger":"x"},{"from":"A","to":"A","bool":"x"}]})",
       "uses 'x' both as a bool and as a trigger"},
      {R"({"states":[{"name":"A"}],"transitions":[{"from":"A","to":"A"}]})", "has no condition"},
  };
  for (const Case& c : cases) {
    // A new world for each case, so nothing from a rejected controller can affect the next one.
    auto world = rendertest::makeWorld();
    try {
      // Mistakes within a controller are reported when it is added, before any scene uses it.
      world->service<td::AnimationLibrary>().add("bad", nlohmann::json::parse(c.controller));
      ADD_FAILURE() << "no error for " << c.controller;
    } catch (const td::ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
  }
  // From a scene: a missing file, and an event no component of the object can take.
  auto world = rendertest::makeWorld();
  // Nothing was added under this name, so the library looks for a file in the content folder, and
  // its error is wrapped in the one about the scene's field.
  std::string err = rendertest::loadError(
      *world, R"({"objects":[{"name":"A","components":[{"type":"Animator","controller":"nowhere"}]}]})");
  EXPECT_NE(err.find("field 'controller' names an animation that cannot be used: "
                     "content/animations/nowhere.json: cannot open the file"),
            std::string::npos)
      << err;
  // Adding this one succeeds: whether an operation exists depends on the components of the object
  // that plays the clip, so the check has to wait until a scene loads.
  world->service<td::AnimationLibrary>().add(
      "calls",
      nlohmann::json::parse(
          R"({"states":[{"name":"A","clip":"c"}],"clips":{"c":{"events":[{"time":0.5,"op":"PanelShow"}]}}})"));
  err = rendertest::loadError(
      *world,
      R"({"objects":[{"name":"MainCamera","components":[{"type":"Animator","controller":"calls"}]}]})");
  EXPECT_NE(err.find("whose event calls 'PanelShow', which no component of 'MainCamera' offers"),
            std::string::npos)
      << err;
}

}  // namespace
