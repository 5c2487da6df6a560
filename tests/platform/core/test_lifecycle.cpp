#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "recorder.h"

using coretest::journal;
using coretest::Recorder;
using Journal = std::vector<std::string>;

namespace {

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    journal().clear();
    coretest::registerTestTypes(world);
  }
  td::World world;
};

// Makes a child object with a recorder from its own creation handler.
class Spawner : public td::Behaviour {
  TD_COMPONENT(Spawner)
 public:
  void onCreated() override {
    journal().push_back("spawner:created");
    auto& o = world().createObject("spawned");
    o.setActive(false);
    o.addComponent<Recorder>().Label = "spawned";
    o.setActive(true);
    journal().push_back("spawner:after-spawn");
  }
};
void Spawner::reflect(td::Reflect<Spawner>&) {}
TD_DEFINE_COMPONENT(Spawner)

// Destroys a target object from one of its handlers.
class Killer : public td::Behaviour {
  TD_COMPONENT(Killer)
 public:
  td::Handle<td::Object> target;
  bool inFrame = true;
  void onFrame() override {
    if (inFrame && target) world().destroy(target.get());
  }
};
void Killer::reflect(td::Reflect<Killer>&) {}
TD_DEFINE_COMPONENT(Killer)

// Looks for a recorder from its creation handler.
class FindOnCreate : public td::Behaviour {
  TD_COMPONENT(FindOnCreate)
 public:
  Recorder* found = nullptr;
  bool foundWasCreated = true;
  void onCreated() override {
    found = world().findObjectOfType<Recorder>();
    foundWasCreated = found && found->created();
  }
};
void FindOnCreate::reflect(td::Reflect<FindOnCreate>&) {}
TD_DEFINE_COMPONENT(FindOnCreate)

}  // namespace

TEST_F(Lifecycle, SceneLoadRunsCreatedAndEnabledObjectByObjectThenStartsBeforeTheFirstFrame) {
  world.loadSceneFromJson(nlohmann::json::parse(R"({"objects":[
      {"name":"A","components":[{"type":"Recorder","Label":"a1"},{"type":"Recorder","Label":"a2"}],
       "children":[{"name":"A1","components":[{"type":"Recorder","Label":"a-child"}]}]},
      {"name":"B","components":[{"type":"Recorder","Label":"b","Other":"A/A1"}]},
      {"name":"C","active":false,"components":[{"type":"Recorder","Label":"c"}]}]})"),
                          "Test", 0);
  EXPECT_EQ(journal(), (Journal{"a1:created", "a1:enabled", "a2:created", "a2:enabled", "a-child:created",
                                "a-child:enabled", "b:created", "b:enabled"}));
  journal().clear();
  world.frame(0.02);
  ASSERT_GE(journal().size(), 4u);
  EXPECT_EQ(journal()[0], "a1:started");
  EXPECT_EQ(journal()[3], "b:started");
  // The reference was resolved to the child object before any handler ran.
  auto* b = world.find("B")->getComponent<Recorder>();
  EXPECT_EQ(b->Other.get(), world.find("A/A1"));
  // The hidden object was never created.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "c:created"), 0);
}

TEST_F(Lifecycle, ObjectsLaterInTheFileAreFoundFromACreationHandler) {
  world.types().add<FindOnCreate>();
  world.loadSceneFromJson(nlohmann::json::parse(R"({"objects":[
      {"name":"First","components":[{"type":"FindOnCreate"}]},
      {"name":"Later","components":[{"type":"Recorder","Label":"later"}]}]})"),
                          "Test", 0);
  auto* f = world.find("First")->getComponent<FindOnCreate>();
  EXPECT_EQ(f->found, world.find("Later")->getComponent<Recorder>());
  // ...although the later object's own handlers had not run yet at that moment.
  EXPECT_FALSE(f->foundWasCreated);
}

TEST_F(Lifecycle, InstantiatingInsideACreationHandlerCreatesAndEnablesAtOnce) {
  auto& o = world.createObject("host");
  o.addComponent<Spawner>();
  EXPECT_EQ(journal(),
            (Journal{"spawner:created", "spawned:created", "spawned:enabled", "spawner:after-spawn"}));
  journal().clear();
  world.frame(0.0);
  EXPECT_EQ(journal(), (Journal{"spawned:started"}));
}

TEST_F(Lifecycle, StartRunsBeforeTheFirstPhysicsStepAndFrame) {
  auto& r = world.createObject("o").addComponent<Recorder>();
  r.Label = "r";
  r.verbose = true;
  journal().clear();
  world.frame(0.02);
  EXPECT_EQ(journal(), (Journal{"r:started", "r:step", "r:frame", "r:after"}));
}

TEST_F(Lifecycle, PhysicsStepsPerFrameFollowTheAccumulatedTime) {
  auto& r = world.createObject("o").addComponent<Recorder>();
  struct Case {
    double dt;
    int steps;
  };
  // 0.01 twice makes one step; 0.05 makes two and leaves 0.01; a long frame is capped at 1/3 s.
  for (auto [dt, steps] :
       {Case{0.01, 0}, Case{0.01, 1}, Case{0.05, 2}, Case{0.01, 1}, Case{0.0, 0}, Case{5.0, 16}}) {
    const int before = r.Steps;
    world.frame(dt);
    EXPECT_EQ(r.Steps - before, steps) << "dt " << dt;
  }
  EXPECT_EQ(r.Frames, 6);
}

TEST_F(Lifecycle, DisablingStopsHandlersAndEnablingRunsEnabledAgain) {
  auto& o = world.createObject("o");
  auto& r = o.addComponent<Recorder>();
  r.Label = "r";
  world.frame(0.02);
  journal().clear();
  r.setEnabled(false);
  world.frame(0.02);
  EXPECT_EQ(r.Frames, 1);
  r.setEnabled(true);
  o.setActive(false);
  o.setActive(true);
  EXPECT_EQ(journal(), (Journal{"r:disabled", "r:enabled", "r:disabled", "r:enabled"}));
}

TEST_F(Lifecycle, DestructionIsImmediateForFindsHandlesAndHandlers) {
  auto& o = world.createObject("victim");
  o.setTag("Player");
  auto& child = world.createObject("kid", &o);
  auto& r = o.addComponent<Recorder>();
  r.Label = "v";
  child.addComponent<Recorder>().Label = "kid";
  td::Handle<td::Object> h(&o);
  td::Handle<Recorder> hr(&r);
  td::Handle<td::Object> hk(&child);
  world.frame(0.02);
  journal().clear();

  world.destroy(&o);
  EXPECT_FALSE(h);
  EXPECT_FALSE(hr);
  EXPECT_FALSE(hk);
  EXPECT_EQ(world.find("victim"), nullptr);
  EXPECT_EQ(world.findWithTag("Player"), nullptr);
  EXPECT_EQ(world.findObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(journal(), (Journal{"v:disabled", "kid:disabled", "v:destroyed", "kid:destroyed"}));
  world.destroy(h.raw());  // a second destroy of the same object does nothing
  world.frame(0.02);
  EXPECT_EQ(journal().size(), 4u);
}

TEST_F(Lifecycle, DestroyingInsideFrameHandlersIsSafe) {
  // A killer destroys the object after it in the list, itself and its own object in turn.
  auto& victim = world.createObject("victim");
  auto& vr = victim.addComponent<Recorder>();
  vr.Label = "victim";
  vr.verbose = true;
  auto& self = world.createObject("self");
  auto& k = self.addComponent<Killer>();
  auto& selfRec = self.addComponent<Recorder>();
  selfRec.Label = "self";
  selfRec.verbose = true;
  k.target = &victim;
  journal().clear();
  world.frame(0.02);
  // It ran before the killer in this frame, then went at once; its memory is gone after the frame.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "victim:frame"), 1);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "victim:after"), 0);
  EXPECT_EQ(world.find("victim"), nullptr);
  k.target = &self;
  journal().clear();
  world.frame(0.02);  // the killer destroys its own object; the recorder after it must not run
  EXPECT_EQ(world.find("self"), nullptr);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "self:frame"), 0);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "self:destroyed"), 1);
  world.frame(0.02);
}

TEST_F(Lifecycle, AppQuitRunsOnceForEveryCreatedComponent) {
  auto& a = world.createObject("a");
  a.addComponent<Recorder>().Label = "a";
  auto& b = world.createObject("b");
  b.setActive(false);
  b.addComponent<Recorder>().Label = "b";  // never created: no quit handler
  journal().clear();
  world.quit();
  world.quit();
  EXPECT_EQ(journal(), (Journal{"a:quit"}));
  EXPECT_TRUE(world.quitRequested());
}

TEST_F(Lifecycle, GoingToTheBackgroundTellsEveryCreatedComponentOncePerVisit) {
  auto& a = world.createObject("a");
  a.addComponent<Recorder>().Label = "a";
  auto& b = world.createObject("b");
  b.setActive(false);
  b.addComponent<Recorder>().Label = "b";
  journal().clear();
  world.enterBackground();
  world.enterBackground();  // a second notice of the same visit (two events of one minimise)
  EXPECT_EQ(journal(), (Journal{"a:background"}));
  EXPECT_TRUE(world.inBackground());
  world.enterForeground();
  world.frame(0.02);
  world.enterBackground();
  EXPECT_EQ(journal(), (Journal{"a:background", "a:started", "a:background"}));
  world.quit();
  world.enterForeground();
  world.enterBackground();  // after the quit nothing is told any more
  EXPECT_EQ(journal(), (Journal{"a:background", "a:started", "a:background", "a:quit"}));
}

TEST_F(Lifecycle, HandlersWithoutBodiesAreDroppedFromTheFrameLists) {
  // The quiet component has no handlers; a frame with it must still work and run the recorder.
  auto& o = world.createObject("o");
  o.addComponent<coretest::Quiet>();
  auto& r = o.addComponent<Recorder>();
  for (int i = 0; i < 3; ++i) world.frame(0.02);
  EXPECT_EQ(r.Frames, 3);
}

TEST_F(Lifecycle, ReparentingKeepsTheWorldPoseAndFollowsTheParentsActivity) {
  auto& p = world.createObject("p");
  p.transform().setPosition({10, 0, 0});
  p.transform().setAngleZ(90);
  auto& c = world.createObject("c");
  c.transform().setPosition({10, 1, 0});
  c.setParent(&p);
  EXPECT_NEAR(c.transform().position().x, 10, 1e-5);
  EXPECT_NEAR(c.transform().position().y, 1, 1e-5);
  EXPECT_NEAR(c.transform().localPosition().x, 1, 1e-5);  // the parent is turned by 90 degrees
  p.setActive(false);
  EXPECT_FALSE(c.activeInHierarchy());
  EXPECT_EQ(c.path(), "p/c");
}

// World poses are kept between reads; each of these changes above an object must still reach it.
TEST_F(Lifecycle, AWorldPoseFollowsEveryChangeAboveIt) {
  auto& top = world.createObject("top");
  auto& mid = world.createObject("mid", &top);
  auto& leaf = world.createObject("leaf", &mid);
  auto& other = world.createObject("other");
  leaf.transform().setLocalPosition({1, 0, 0});
  other.transform().setPosition({0, 50, 0});
  auto at = [&] { return leaf.transform().position(); };
  EXPECT_NEAR(at().x, 1, 1e-5);

  top.transform().setPosition({5, 0, 0});  // two levels up
  EXPECT_NEAR(at().x, 6, 1e-5);
  mid.transform().setLocalScale({3, 1, 1});
  EXPECT_NEAR(at().x, 8, 1e-5);
  EXPECT_NEAR(leaf.transform().lossyScale().x, 3, 1e-5);
  top.transform().setAngleZ(90);
  EXPECT_NEAR(at().x, 5, 1e-5);
  EXPECT_NEAR(at().y, 3, 1e-5);
  EXPECT_NEAR(leaf.transform().angleZ(), 90, 1e-4);
  EXPECT_NEAR(leaf.transform().transformPoint({1, 0, 0}).y, 6, 1e-5);  // scaled by 3, turned

  mid.setParent(&other, false);  // the same local pose under another parent
  EXPECT_NEAR(at().x, 3, 1e-5);
  EXPECT_NEAR(at().y, 50, 1e-5);
  EXPECT_NEAR(leaf.transform().angleZ(), 0, 1e-4);
  mid.setParent(nullptr, false);
  EXPECT_NEAR(at().y, 0, 1e-5);
}

// The same, case by case from a read (so kept) pose: each change must reach the leaf's world pose
// and its change stamp, and nothing else may.
TEST(WorldPoses, EveryChangeReachesWhatIsKeptBelowIt) {
  struct Tree {
    td::World world;
    td::Object& top = world.createObject("top");
    td::Object& mid = world.createObject("mid", &top);
    td::Object& leaf = world.createObject("leaf", &mid);
    td::Object& other = world.createObject("other");
  };
  struct Case {
    const char* what;
    std::function<void(Tree&)> change;
    td::Vec3 leafAt;
    bool newerStamp;  // the leaf's change stamp moves on
  };
  const std::vector<Case> cases = {
      {"nothing", [](Tree&) {}, {6, 0, 0}, false},
      {"the parent moves",
       [](Tree& t) {
         t.mid.transform().setLocalPosition({0, 2, 0});
       },
       {6, 2, 0},
       true},
      {"the grandparent turns", [](Tree& t) { t.top.transform().setAngleZ(90); }, {5, 1, 0}, true},
      {"another tree moves",
       [](Tree& t) {
         t.other.transform().setLocalPosition({9, 9, 0});
       },
       {6, 0, 0},
       false},
      {"the parent goes elsewhere, keeping its pose",
       [](Tree& t) {
         t.mid.setParent(&t.other);
         t.other.transform().setLocalPosition({0, 3, 0});  // was at 50
       },
       {6, -47, 0},
       true},
      {"the parent goes elsewhere, keeping its local pose",
       [](Tree& t) { t.mid.setParent(&t.other, false); },
       {1, 50, 0},
       true},
      {"the parent leaves and comes back",
       [](Tree& t) {
         t.mid.setParent(nullptr);
         t.mid.setParent(&t.top, false);  // now 5 to the right of where it was
       },
       {11, 0, 0},
       true},
      {"the grandparent is put back as it was",
       [](Tree& t) {
         const td::Transform::Local was = t.top.transform().local();
         t.top.transform().setLocalPosition({100, 0, 0});
         EXPECT_NEAR(t.leaf.transform().position().x, 101, 1e-5);
         t.top.transform().restore(was);
       },
       {6, 0, 0},
       false},
      {"the parent is destroyed", [](Tree& t) { t.world.destroy(&t.mid); }, {1, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tree t;
    t.top.transform().setLocalPosition({5, 0, 0});
    t.leaf.transform().setLocalPosition({1, 0, 0});
    t.other.transform().setLocalPosition({0, 50, 0});
    ASSERT_NEAR(t.leaf.transform().position().x, 6, 1e-5);
    const uint64_t stamp = t.leaf.transform().changeStamp();
    c.change(t);
    const td::Vec3 at = t.leaf.transform().position();
    EXPECT_NEAR(at.x, c.leafAt.x, 1e-5);
    EXPECT_NEAR(at.y, c.leafAt.y, 1e-5);
    EXPECT_EQ(t.leaf.transform().changeStamp() > stamp, c.newerStamp);
    EXPECT_GE(t.leaf.transform().changeStamp(), t.leaf.transform().ownStamp());
  }
}

// A copy of a tree whose poses were read starts from its own place, and keeps it when the original moves.
TEST(WorldPoses, ACopyOfAReadTreeGoesItsOwnWay) {
  td::World world;
  auto& top = world.createObject("top");
  auto& leaf = world.createObject("leaf", &top);
  leaf.transform().setLocalPosition({1, 0, 0});
  ASSERT_NEAR(leaf.transform().position().x, 1, 1e-5);
  td::Object* copy = world.instantiate(top, {20, 0, 0});
  ASSERT_NE(copy, nullptr);
  const td::Object* copiedLeaf = copy->findChild("leaf");
  ASSERT_NE(copiedLeaf, nullptr);
  EXPECT_NEAR(copiedLeaf->transform().position().x, 21, 1e-5);
  top.transform().setLocalPosition({-5, 0, 0});
  EXPECT_NEAR(leaf.transform().position().x, -4, 1e-5);
  EXPECT_NEAR(copiedLeaf->transform().position().x, 21, 1e-5);
}

TEST_F(Lifecycle, ComponentsInChildrenComeDepthFirstAndSkipHiddenBranchesUnlessAsked) {
  auto& root = world.createObject("root");
  auto& a = world.createObject("a", &root);
  auto& a1 = world.createObject("a1", &a);
  auto& hidden = world.createObject("hidden", &root);
  auto& below = world.createObject("below", &hidden);
  auto& b = world.createObject("b", &root);
  for (auto [o, label] : {std::pair{&root, "root"}, {&a1, "a1"}, {&below, "below"}, {&b, "b"}, {&b, "b2"}})
    o->addComponent<Recorder>().Label = label;
  a.addComponent<Recorder>().Label = "a";
  hidden.setActive(false);
  world.destroy(b.getComponents<Recorder>()[1]);
  auto labels = [](const std::vector<Recorder*>& found) {
    std::vector<std::string> out;
    for (auto* r : found) out.push_back(r->Label);
    return out;
  };
  EXPECT_EQ(labels(root.getComponentsInChildren<Recorder>()), (Journal{"root", "a", "a1", "b"}));
  EXPECT_EQ(labels(root.getComponentsInChildren<Recorder>(true)), (Journal{"root", "a", "a1", "below", "b"}));
  EXPECT_TRUE(hidden.getComponentsInChildren<Recorder>().empty());
  root.setActive(false);
  EXPECT_TRUE(root.getComponentsInChildren<Recorder>().empty());
}

TEST(Handles, ReadEmptyAfterTheirWorldIsGone) {
  td::Handle<td::Object> h;
  td::Handle<Recorder> hr;
  {
    td::World w;
    auto& o = w.createObject("a");
    h = &o;
    hr = &o.addComponent<Recorder>();
    EXPECT_TRUE(h);
  }
  EXPECT_FALSE(h);
  EXPECT_FALSE(hr);
}
