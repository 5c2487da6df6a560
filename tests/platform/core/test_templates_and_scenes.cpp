/*
 * Loads small scenes and a template from a temporary content folder and checks which objects live
 * on, which are replaced and where their references point. The fixture writes a menu scene with a
 * Keeper and a level scene with a copy of the doll template, then registers the component types
 * and reads the build list in a new world. A test asks for a scene with loadScene() and runs a
 * frame before it looks, since the change comes at the end of the frame; loadSceneFromJson() has
 * its objects ready at once.
 */
#include <gtest/gtest.h>

#include "recorder.h"
#include "tests/support/temp_dir.h"

using coretest::journal;
using coretest::Recorder;

namespace {

// The exists-once pattern: a copy made while an instance lives destroys its own object at once.
class Keeper : public td::Behaviour {
  TD_COMPONENT(Keeper)
 public:
  // Static, so it is shared by all worlds and outlives each test. SetUp resets it, so that no
  // Keeper of an earlier test counts as the living instance.
  static inline td::Handle<Keeper> instance;
  int Coins = 0;
  void onCreated() override {
    if (instance) {
      world().destroy(&object());
      // Leaving here keeps the doomed copy from taking over instance and from being kept across
      // loads.
      return;
    }
    instance = this;
    world().keepOnLoad(&object());
  }
};
// Lets scene JSON set Coins by name; the menu scene gives it 5.
void Keeper::reflect(td::Reflect<Keeper>& r) {
  r.field("Coins", &Keeper::Coins);
}
TD_DEFINE_COMPONENT(Keeper)

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    journal().clear();
    Keeper::instance.reset();
    // The indexes 0 and 3 leave 1 and 2 empty, which the test of an empty build index needs.
    dir.write("build.json", R"({"scenes":[
        {"index":0,"name":"Menu","file":"scenes/menu.json"},
        {"index":3,"name":"Level 1","file":"scenes/level.json"}]})");
    dir.write("scenes/menu.json", R"({"objects":[
        {"name":"Keeper","components":[{"type":"Keeper","Coins":5}]},
        {"name":"MenuThing","components":[{"type":"Recorder","Label":"menu"}]}]})");
    // Watcher's path leads into the template copy, so it can be resolved only once the doll and
    // its Arm exist.
    dir.write("scenes/level.json", R"({"objects":[
        {"name":"Ragdoll","template":"doll","position":[1,2]},
        {"name":"Watcher","components":[{"type":"Recorder","Label":"watch","Other":"Ragdoll/Arm"}]}]})");
    // Paths in a template start at its own root: "Arm" is the child and "/" the root itself. The
    // same path serves Other, which takes the object, and Peer, which takes that object's
    // Recorder.
    dir.write("templates/doll.json",
              R"({"name":"Doll","components":[{"type":"Recorder","Label":"doll","Other":"Arm","Peer":"Arm"}],
        "children":[{"name":"Arm","position":[0.5,0],"components":[{"type":"Recorder","Label":"arm","Other":"/"}]}]})");
    td::World::Options o;
    o.contentDir = dir.path().string();
    world = std::make_unique<td::World>(o);
    coretest::registerTestTypes(*world);
    world->types().add<Keeper>();
    world->loadBuildList();
  }
  // Declared before world and so destroyed after it: the folder object outlives the world that
  // reads from it.
  testsupport::TempDir dir{"content"};
  std::unique_ptr<td::World> world;
};

}  // namespace

TEST_F(Scenes, LoadsAtTheEndOfTheFrameAndReportsIndexAndName) {
  world->loadScene(0);
  // Still -1, because the load has been asked for but no frame has ended yet.
  EXPECT_EQ(world->activeSceneIndex(), -1);
  world->frame(0.02);
  EXPECT_EQ(world->activeSceneIndex(), 0);
  EXPECT_EQ(world->activeSceneName(), "Menu");
  world->loadScene("Level 1");
  world->frame(0.02);
  // The index comes from the entry and not from its place in the list, where this scene is second.
  EXPECT_EQ(world->activeSceneIndex(), 3);
  EXPECT_EQ(world->find("MenuThing"), nullptr);
  EXPECT_FALSE(world->failed());
}

TEST_F(Scenes, ExistsOnceAcrossLoadsKeepsTheFirstInstance) {
  world->loadScene(0);
  world->frame(0.02);
  Keeper* first = Keeper::instance.get();
  ASSERT_NE(first, nullptr);
  first->Coins = 42;
  world->loadScene(3);
  world->frame(0.02);
  EXPECT_EQ(Keeper::instance.get(), first);  // survived the load
  // Loading the menu again makes a second Keeper with 5 coins, which destroys itself in
  // onCreated(). One Keeper with 42 coins has to remain.
  world->loadScene(0);
  world->frame(0.02);
  EXPECT_EQ(world->findObjectsOfType<Keeper>().size(), 1u);
  EXPECT_EQ(Keeper::instance->Coins, 42);
}

TEST_F(Scenes, ADelayedDestroyOfASurvivingObjectOutlastsASceneLoad) {
  world->loadScene(0);
  world->frame(0.02);
  td::Handle<td::Object> keeper(world->find("Keeper"));
  td::Handle<td::Object> menuThing(world->find("MenuThing"));
  world->destroy(keeper.get(), 0.5);
  world->destroy(menuThing.get(), 0.5);
  world->loadScene(3);
  world->frame(0.02);
  EXPECT_FALSE(menuThing);  // went with its scene
  EXPECT_TRUE(keeper);
  // 30 frames of 0.02 make 0.6 s, enough to pass the 0.5 s delay.
  for (int i = 0; i < 30; ++i) world->frame(0.02);
  EXPECT_FALSE(keeper);
}

TEST_F(Scenes, TemplateCopiesPointAtTheirOwnParts) {
  world->loadScene(3);
  world->frame(0.02);
  td::Template& t = world->loadTemplate("doll");
  td::Object* a = world->instantiate(t, {10, 0, 0}, td::Quat::aroundZ(90));
  td::Object* b = world->instantiate(t, {20, 0, 0});
  for (td::Object* copy : {a, b}) {
    auto* root = copy->getComponent<Recorder>();
    td::Object* arm = copy->findChild("Arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(root->Other.get(), arm);
    EXPECT_EQ(root->Peer.get(), arm->getComponent<Recorder>());
    EXPECT_EQ(arm->getComponent<Recorder>()->Other.get(), copy);
  }
  // The quarter turn takes the arm's offset (0.5, 0) to (0, 0.5), hence y = 0.5. The unturned copy
  // keeps it along x: 20 + 0.5 = 20.5.
  EXPECT_NEAR(a->findChild("Arm")->transform().position().y, 0.5, 1e-5);  // turned with its root
  EXPECT_NEAR(b->findChild("Arm")->transform().position().x, 20.5, 1e-5);
  // The scene's own copy, placed by the scene file, and the scene reference into it.
  auto* watcher = world->find("Watcher")->getComponent<Recorder>();
  EXPECT_EQ(watcher->Other.get(), world->find("Ragdoll/Arm"));
  EXPECT_NEAR(world->find("Ragdoll")->transform().position().y, 2, 1e-5);
  // The template itself never runs and is never found.
  EXPECT_EQ(world->findObjectsOfType<Recorder>().size(), 3u * 2 + 1);
}

TEST_F(Scenes, ASceneEntryChangesTheComponentsOfItsTemplateCopy) {
  world->loadSceneFromJson(nlohmann::json::parse(R"({"objects":[
      {"name":"Blue","template":"doll","components":[{"type":"Recorder","Label":"blue"},{"type":"Quiet","Speed":3}]}]})"),
                           "T", 5);
  td::Object* blue = world->find("Blue");
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->getComponents<Recorder>().size(), 1u);  // changed, not added
  EXPECT_EQ(blue->getComponent<Recorder>()->Label, "blue");
  EXPECT_EQ(blue->getComponent<Recorder>()->Other.get(), blue->findChild("Arm"));  // the rest kept
  EXPECT_EQ(blue->getComponent<coretest::Quiet>()->Speed, 3);                      // a new one added
  // The entry may change only its own copy; otherwise later dolls would be labelled "blue" as
  // well.
  EXPECT_EQ(world->loadTemplate("doll").root().getComponent<Recorder>()->Label, "doll");
}

TEST_F(Scenes, AnEmptyBuildIndexIsAClearError) {
  world->loadScene(2);
  // Reported by loadScene() itself, with no frame in between.
  EXPECT_TRUE(world->failed());
  EXPECT_EQ(world->failure(), "content/build.json: build index 2 holds no scene");
}

TEST_F(Scenes, BackgroundLoadingFinishesOnALaterFrame) {
  auto load = world->loadSceneAsync(3);
  // The first frame must not switch scenes yet; the load is complete after the second, where
  // loadScene() needs one.
  world->frame(0.02);
  EXPECT_FALSE(load->isDone);
  EXPECT_NE(world->activeSceneIndex(), 3);
  world->frame(0.02);
  EXPECT_TRUE(load->isDone);
  EXPECT_EQ(world->activeSceneIndex(), 3);
}

TEST_F(Scenes, ObjectsInstantiatedFromALiveObjectCopyItsTree) {
  world->loadScene(3);
  world->frame(0.02);
  td::Object* doll = world->find("Ragdoll");
  td::Object* copy = world->instantiate(*doll, {0, 0, 0});
  // In the living doll, Other already refers to an actual object. The copy has to be pointed at
  // its own Arm, as a reference copied unchanged would lead back into the original.
  EXPECT_EQ(copy->getComponent<Recorder>()->Other.get(), copy->findChild("Arm"));
  EXPECT_NE(copy->findChild("Arm"), doll->findChild("Arm"));
}
