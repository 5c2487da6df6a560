// The goal tent: arrival of the living character (by a part or its bubble), the control and the face
// switched off, the next level recorded, one praise text per level, the presentation one per frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/level_flow/game_finish_tent.h"
#include "game/level_flow/heartly_happy.h"
#include "game/level_flow/level_progress.h"
#include "game/player/effector_object.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/render/particle_system.h"
#include "platform/storage/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "tests/support/game_world.h"

using gametest::GameWorld;
using nlohmann::json;

namespace {

// Builds small scenes around one goal tent, calls its trigger handler directly or lets bodies fall
// into it, and reads back the session, the saved level index, which objects are active and the
// praise label. The Tent fixture runs at build index 7 with index 8 after it, so an arrival has a
// next level to record. Its start() runs one frame after each load, so the tent has looked up its
// line, face and cursor before a test touches it. The tests outside the fixture click on to the
// next scene, load the shared tent template and check the shipped levels 3 and 4.
constexpr int kSceneIndex = 7;

// The order of the objects is relied on elsewhere: tests reach the canvas as entry 4 and the tent
// as entry 7, with GameFinishTent as the tent's component 1. New objects belong at the end of the
// list.
json tentScene(bool withCursorAndFace = true) {
  json objects = json::parse(R"([
    {"name": "GameData", "components": [{"type": "PersistanceManager"}]},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Controls"},
    {"name": "Line", "components": [{"type": "LineRenderer"}, {"type": "LineRend_betweenCursorAndPlayer"}]},
    {"name": "Canvas", "children": [
      {"name": "Praise", "components": [{"type": "Text", "text": "", "sprites": [
        "sprites/praise_0.svg", "sprites/praise_1.svg", "sprites/praise_2.svg", "sprites/praise_3.svg",
        "sprites/praise_4.svg", "sprites/praise_5.svg", "sprites/praise_6.svg", "sprites/praise_7.svg",
        "sprites/praise_8.svg", "sprites/praise_9.svg"]}]},
      {"name": "Finish0", "active": false}, {"name": "Finish1", "active": false},
      {"name": "Finish2", "active": false}]},
    {"name": "Confetti", "active": false}, {"name": "Stars", "active": false},
    {"name": "Tent", "position": [0, 0], "components": [
      {"type": "BoxCollider2D", "isTrigger": true, "size": [3, 2.5]},
      {"type": "GameFinishTent", "_FinishObjects": ["Canvas/Finish0", "Canvas/Finish1", "Canvas/Finish2"],
       "_particles": ["Confetti", "Stars"], "_FinishDisableObjects": ["Controls"],
       "_achievementText": "Canvas/Praise"}]},
    {"name": "Visitor", "tag": "Player", "position": [30, 0], "components": [{"type": "CircleCollider2D"}]}])");
  // Left out as a group for the test of a missing face and cursor. They are appended last, so the
  // entries above keep their places either way.
  if (withCursorAndFace) {
    objects.push_back(json::parse(R"({"name": "TimeOut", "components": [
        {"type": "Slider", "minValue": 0, "maxValue": 5, "value": 5}, {"type": "cursorTimeOutSlider"}]})"));
    objects.push_back(json::parse(R"({"name": "Effector", "tag": "Cursor", "components": [
        {"type": "CircleCollider2D", "radius": 0.25}, {"type": "SpriteRenderer"},
        {"type": "Effector_Object", "_slider": "TimeOut"}]})"));
    objects.push_back(json::parse(R"({"name": "Character", "children": [{"name": "Head", "components": [
        {"type": "SpriteRenderer"}, {"type": "HeartlyHappy", "_spriteRenderer": "."}]}]})"));
  }
  return {{"objects", objects}};
}

/// Counts the trigger entries that reach the tent.
class EntryCounter : public td::Behaviour {
  TD_COMPONENT(EntryCounter)
 public:
  int entries = 0;
  void onTriggerEnter(td::Collider2D&) override { ++entries; }
};
// No field of this type is read from scene data, so there is nothing to reflect.
void EntryCounter::reflect(td::Reflect<EntryCounter>&) {}
TD_DEFINE_COMPONENT(EntryCounter)

class Tent : public ::testing::Test {
 protected:
  void SetUp() override { start(tentScene()); }
  // SetUp calls this once, and tests call it again to swap in another scene or to get a tent that
  // nobody has entered yet.
  void start(const json& scene) {
    w.reset();  // the old world goes first: it takes its save folder with it
    w = std::make_unique<GameWorld>();
    // Has to come before the load, because the scene of the ten parts test names this type in its
    // data.
    w->world().types().add<EntryCounter>();
    // A level with one after it, which the arrival records.
    w->world().setBuildList({{kSceneIndex, "Level 5", "scenes/level_1.json"},
                             {kSceneIndex + 1, "Level 6", "scenes/level_2.json"}});
    w->load(scene, kSceneIndex, "Level 5");
    w->frames(1);
  }
  GameFinishTent& tent() { return w->get<GameFinishTent>("Tent"); }
  /// A collider tagged `tag` touches the trigger area.
  void enter(const std::string& tag) {
    // The visitor stands at x 30, while the tent's area reaches from -1.5 to 1.5, so physics never
    // reports it and the direct call below is its only entry.
    td::Object& v = w->obj("Visitor");
    v.setTag(tag);
    tent().onTriggerEnter(*v.getComponent<td::Collider2D>());
  }
  // A path that no object has gives false, just like an inactive object. If several objects share
  // a path, the last one visited decides.
  bool active(const std::string& path) {
    td::Object* o = nullptr;
    (*w)->forEachObject([&](td::Object& x) {
      if (x.path() == path) o = &x;
    });
    return o && o->activeInHierarchy();
  }
  std::string praise() { return w->get<td::Text>("Canvas/Praise").text(); }
  int levelIndex() { return PersistanceManager::Instance(**w)->carData.LevelIndex; }

  std::unique_ptr<GameWorld> w;
};

}  // namespace

TEST_F(Tent, FindsTheLineTheFaceAndTheCursorAtStart) {
  // The scene data gives the tent no line, face or cursor, so these three references can only come
  // from its own search.
  EXPECT_EQ(tent().Line.get(), &w->obj("Line"));
  EXPECT_EQ(tent()._hh.get(), &w->get<HeartlyHappy>("Character/Head"));
  EXPECT_EQ(tent()._cursor.get(), &w->get<Effector_Object>("Effector"));
  EXPECT_FALSE((*w)->log().contains("Cant find"));
}

TEST_F(Tent, ArrivalStopsControlRecordsTheNextLevelAndBuildsThePresentation) {
  int finished = 0;
  Subscription s = w->session().levelFinished.subscribe([&] { ++finished; });
  // Two entries with no frame between them, as when two body parts cross in the same step. The
  // second must neither raise the event again nor push the presentation on.
  enter("Player");
  enter("Player");
  EXPECT_EQ(finished, 1) << "the level was finished more than once";
  EXPECT_TRUE(tent().PlayerTriggerEnter);
  EXPECT_FALSE(active("Controls"));
  EXPECT_FALSE(active("Line"));
  EXPECT_FALSE(w->get<Effector_Object>("Effector").enabled());
  EXPECT_FALSE(w->get<HeartlyHappy>("Character/Head").enabled());
  EXPECT_EQ(levelIndex(), kSceneIndex + 1);
  // Effects at once, the finish objects one per frame in order.
  EXPECT_TRUE(active("Confetti"));
  EXPECT_TRUE(active("Stars"));
  EXPECT_TRUE(active("Canvas/Finish0"));
  EXPECT_FALSE(active("Canvas/Finish1"));
  // Finish0 came up within the call, before any frame had run. From here each frame adds the next:
  // Finish1 after one, Finish2 after two.
  w->frames(1);
  EXPECT_TRUE(active("Canvas/Finish1"));
  EXPECT_FALSE(active("Canvas/Finish2"));
  w->frames(1);
  EXPECT_TRUE(active("Canvas/Finish2"));
}

TEST_F(Tent, OnlyTheLivingCharacterOrItsBubbleArrives) {
  struct Case {
    const char* tag;
    bool dead;
    bool arrives;
  };
  for (const Case& c :
       {Case{"Untagged", false, false}, Case{"car", false, false}, Case{"Player", true, false},
        Case{"bubble", true, false}, Case{"bubble", false, true}, Case{"Player", false, true}}) {
    // Each case needs a fresh tent, since an arrival stays recorded in PlayerTriggerEnter and
    // would carry over into the next case.
    start(tentScene());
    w->session().KillPlayer = c.dead;
    enter(c.tag);
    EXPECT_EQ(tent().PlayerTriggerEnter, c.arrives) << c.tag << " dead " << c.dead;
    EXPECT_EQ(active("Controls"), !c.arrives) << c.tag;
    EXPECT_EQ(active("Canvas/Finish0"), c.arrives) << c.tag;
    // This scene has no GameManager to record the running level at its start, so without an
    // arrival the index stays 3 and does not become 7.
    EXPECT_EQ(levelIndex(), c.arrives ? kSceneIndex + 1 : 3) << c.tag;
    EXPECT_EQ(praise().empty(), !c.arrives) << c.tag;
  }
}

TEST_F(Tent, AfterArrivalThePlayerKilledFlagIsClearedEveryFrame) {
  enter("Player");
  for (int i = 0; i < 3; ++i) {
    // The flag is raised again before every frame, so a tent that cleared it just once at the
    // arrival would fail here.
    w->session().KillPlayer = true;
    w->frames(1);
    EXPECT_FALSE(w->session().KillPlayer);
  }
}

TEST_F(Tent, PraiseIsADashAWordAndAPictureFromTheFullLists) {
  // Spelled out instead of read from kPraiseWords, so a word that is changed, dropped or moved in
  // the game fails the comparison. Order, spaces and capitals all count.
  const std::vector<std::string> words = {
      "extraordinary", "cool",       "thug life",    "awesome",      "terrific",    "out standing",
      "Nice",          "jolly",      "superb",       "fabulous",     "glorious",    "fantastic",
      "amazing",       "incredible", "unbelievable", "staggering",   "magnificent", "real boner",
      "Boner",         "wonderful",  "bone-tastic",  "mind-boggling"};
  ASSERT_EQ(GameFinishTent::kPraiseWords.size(), words.size());
  for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(GameFinishTent::kPraiseWords[i], words[i]) << i;

  // For the text -cool<sprite=4> group 1 is cool and group 2 is 4. The single digit limits the
  // picture to 0 to 9.
  const std::regex form("-(.+)<sprite=([0-9])>");
  std::set<std::string> seenWords;
  std::set<int> seenPictures;
  // With 22 words drawn evenly, the chance that a given word is still unseen after 400 draws is
  // (21/22)^400, about 8 in a billion, so full coverage can be demanded without the test failing
  // by luck.
  for (int i = 0; i < 400; ++i) {
    // The tent counts as entered from the first pass on, yet a later entry writes a new text as
    // long as this flag is down.
    tent().TextChangedOnce = false;  // as in a fresh level
    enter("Player");
    std::smatch m;
    const std::string text = praise();
    ASSERT_TRUE(std::regex_match(text, m, form)) << text;
    ASSERT_NE(std::find(words.begin(), words.end(), m[1].str()), words.end()) << text;
    seenWords.insert(m[1].str());
    seenPictures.insert(std::stoi(m[2].str()));
  }
  EXPECT_EQ(seenWords.size(), words.size());
  EXPECT_EQ(seenPictures.size(), 10u);
  // Every picture number is one the label's sprite set holds, so none shows as literal text.
  EXPECT_EQ(w->get<td::Text>("Canvas/Praise").runs().back().kind, td::RichRun::Kind::Sprite);
}

TEST_F(Tent, TenPartsFallingInGiveOnePraiseText) {
  json scene = tentScene();
  // Part 0 starts at (-1.2, 3) and part 9 at (1.14, 9.3). All of them are inside the area's half
  // width of 1.5 and above its top at 1.25, and the 0.7 between heights spreads their entries over
  // time.
  for (int i = 0; i < 10; ++i)
    scene["objects"].push_back(
        {{"name", "Part" + std::to_string(i)},
         {"tag", "Player"},
         {"position", {-1.2 + 0.26 * i, 3 + 0.7 * i}},
         {"components",
          json::array({{{"type", "Rigidbody2D"}}, {{"type", "BoxCollider2D"}, {"size", {0.2, 0.2}}}})}});
  // Entry 7 has to be the tent, which the next line checks, so a reordered tentScene stops the
  // test here.
  scene["objects"][7]["components"].push_back({{"type", "EntryCounter"}});
  ASSERT_EQ(scene["objects"][7]["name"], "Tent");
  start(scene);
  std::string first;
  // At most 200 frames, so a tent that never reacts ends in the check below and not in an endless
  // loop.
  for (int i = 0; i < 200 && first.empty(); ++i) {
    w->frames(1);
    first = praise();
  }
  ASSERT_FALSE(first.empty());
  // The marker makes a second write visible even if it happened to draw the same word and picture
  // again.
  w->get<td::Text>("Canvas/Praise").setText("kept");
  w->seconds(3);
  // Shows that all ten parts did reach the tent. Without this an unchanged label could simply mean
  // that they missed it.
  EXPECT_EQ(w->get<EntryCounter>("Tent").entries, 10);
  EXPECT_EQ(praise(), "kept");
}

TEST_F(Tent, AMissingFaceOrCursorIsLoggedAndTheArrivalStillWorks) {
  start(tentScene(false));
  // Other tests search the log for the shared beginning "Cant find" to show that nothing is
  // missing, so a reworded message has to be changed there too.
  EXPECT_EQ((*w)->log().count("Cant find Happy heart"), 1u);
  EXPECT_EQ((*w)->log().count("Cant find Cursor"), 1u);
  enter("Player");
  EXPECT_TRUE(tent().PlayerTriggerEnter);
  EXPECT_EQ(levelIndex(), kSceneIndex + 1);
}

TEST_F(Tent, AddThingsTakesTheFaceOfTheCurrentCharacter) {
  w->world().destroy(&w->obj("Character"));
  // Gives the old character a frame to go, so that the face found below can only be the new one's.
  w->frames(1);
  td::Template& t = (*w)->addTemplate("revived", json::parse(R"({"name": "Character", "children": [
      {"name": "Head", "components": [{"type": "SpriteRenderer"}, {"type": "HeartlyHappy", "_spriteRenderer": "."}]}]})"));
  td::Object* revived = (*w)->instantiate(t, {5, 6.31f, 0});
  // The tent's start ran with the character that is now gone, so the new face is looked up by this
  // call.
  tent().AddThings();
  EXPECT_EQ(tent()._hh.get(), revived->findChild("Head")->getComponent<HeartlyHappy>());
  enter("Player");
  EXPECT_FALSE(revived->findChild("Head")->getComponent<HeartlyHappy>()->enabled());
}

// The finish presentation's button leads on: to the next level, and after the last one to the level
// select, or to the menu when the build list has none. The last level records itself, as the build list
// has no scene after it; the furthest level reached follows.
TEST(TentLeadsOn, TheNextButtonOpensTheNextLevelOrAfterTheLastTheLevelSelect) {
  struct Case {
    int level;
    bool hasLevelSelect;
    int leadsTo;
  };
  for (const Case c : {Case{7, true, 8}, Case{8, true, 2}, Case{8, false, 0}}) {
    SCOPED_TRACE(std::to_string(c.level) + (c.hasLevelSelect ? " with a level select" : " without"));
    GameWorld w;
    // Every entry loads the same menu content, because only the build index that is reached gets
    // checked.
    std::vector<td::SceneEntry> list = {{0, "Main Menu", "scenes/main_menu.json"},
                                        {7, "Level 5", "scenes/main_menu.json"},
                                        {8, "Level 6", "scenes/main_menu.json"}};
    if (c.hasLevelSelect) list.push_back({2, "Levels", "scenes/main_menu.json"});
    w->setBuildList(list);
    // GameManager spawns a character when the level starts, so it needs a template. A bare doll
    // without a body will do for a test of the button.
    w->addTemplate("doll", json::parse(R"({"name": "Doll", "children": [{"name": "Torso"}]})"));
    json scene = tentScene();
    // Entry 4 is the canvas, and further down entry 7 with component 1 is the tent's
    // GameFinishTent, as laid out in tentScene.
    scene["objects"][4]["children"].push_back(json::parse(R"({"name": "Next", "active": false, "components": [
        {"type": "Button", "onClick": [{"target": "LevelManager", "component": "GameManager", "op": "NextLevel"}]}]})"));
    scene["objects"][7]["components"][1]["_FinishObjects"].push_back("Canvas/Next");
    scene["objects"].push_back(json::parse(
        R"({"name": "LevelManager", "components": [{"type": "GameManager", "_playerPrefab": ["doll"]}]})"));
    w.load(scene, c.level, c.level == 7 ? "Level 5" : "Level 6");
    w.frames(1);
    td::Object& visitor = w.obj("Visitor");
    w.get<GameFinishTent>("Tent").onTriggerEnter(*visitor.getComponent<td::Collider2D>());
    // 8 in every case: from level 7 it is the next index, from level 8 it is the level's own.
    EXPECT_EQ(PersistanceManager::Instance(*w)->carData.LevelIndex, 8);
    // A new Preferences object opened on the file in the save folder, so the value must have been
    // written out by the arrival and not just kept in memory.
    const td::Preferences prefs(std::filesystem::path(BinarySerializer::persistentDataPath) /
                                td::Preferences::kFileName);
    EXPECT_EQ(prefs.getInt(LevelProgress::kFurthestKey), 8);
    // Next is the fourth finish object, so it comes up on the third frame after the arrival. Four
    // frames leave one to spare.
    w.frames(4);
    td::Object* next = w->find("Canvas/Next");
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->activeInHierarchy());
    next->getComponent<td::Button>()->click();
    w.frames(1);
    EXPECT_FALSE(w->failed()) << w->failure();
    EXPECT_EQ(w->activeSceneIndex(), c.leadsTo);
  }
}

// The level's goal as content: the shared tent template with its trigger area and effects.
TEST(TentContent, TheSharedTentTakesAFallingPartAndPlaysItsEffects) {
  GameWorld w;
  w.load(json::parse(R"({"objects": [
    {"name": "GameData", "components": [{"type": "PersistanceManager"}]},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Line", "template": "cursor_line"},
    {"name": "Finish", "children": [{"name": "Panel", "active": false}]},
    {"name": "Goal", "template": "goal_tent", "position": [20, 1.22], "components": [
      {"type": "GameFinishTent", "_FinishObjects": ["Finish/Panel"]}]},
    {"name": "Part", "tag": "Player", "position": [20, 4], "components": [
      {"type": "Rigidbody2D"}, {"type": "BoxCollider2D", "size": [0.3, 0.3]}]}]})"));
  // Taken while the line is still active, since the arrival switches it off. The reference can be
  // asked afterwards.
  td::Object& line = w.obj("Line");
  // Nothing calls the handler here: the part falls from y 4 into the area by itself within this
  // second.
  w.seconds(1);
  EXPECT_FALSE(w->failed()) << w->failure();
  EXPECT_TRUE(w.get<GameFinishTent>("Goal").PlayerTriggerEnter);
  EXPECT_FALSE(line.activeInHierarchy());
  EXPECT_TRUE(w.obj("Finish/Panel").activeInHierarchy());
  EXPECT_GT(w.get<td::ParticleSystem>("Goal/Confetti").particleCount(), 0);
  EXPECT_GT(w.get<td::ParticleSystem>("Goal/Stars").particleCount(), 0);
}

// Every level of the game as shipped: its goal is wired to the level's line, face, cursor, praise
// label with ten pictures and a presentation that ends in a way on.
TEST(TentContent, EveryLevelHasAWiredGoal) {
  // A level added to the game is checked once its build index stands in this list.
  for (int level : {3, 4}) {
    GameWorld w;
    w->loadBuildList();
    w->loadScene(0);
    w.frames(1);
    w->loadScene(level);
    w.frames(2);
    ASSERT_FALSE(w->failed()) << w->failure();
    ASSERT_EQ(w->activeSceneIndex(), level);
    auto* tent = w->findObjectOfType<GameFinishTent>();
    ASSERT_NE(tent, nullptr) << level;
    EXPECT_NE(tent->Line.get(), nullptr) << level;
    ASSERT_NE(tent->_hh.get(), nullptr) << level;
    EXPECT_NE(tent->_hh->HeartParticles.get(), nullptr) << level;
    EXPECT_NE(tent->_cursor.get(), nullptr) << level;
    ASSERT_NE(tent->_achievementText.get(), nullptr) << level;
    // The praise names a picture from 0 to 9, so a label with fewer than ten sprites could not
    // show each of them.
    EXPECT_GE(tent->_achievementText->sprites.size(), 10u) << level;
    EXPECT_FALSE(tent->_particles.empty()) << level;
    EXPECT_FALSE(tent->_FinishDisableObjects.empty()) << level;
    bool hasNext = false;
    for (const auto& o : tent->_FinishObjects) {
      ASSERT_TRUE(o) << level;
      // Finish objects have to wait switched off, as one left on would show before the arrival.
      EXPECT_FALSE(o->activeSelf()) << o->path();
      if (auto* b = o->getComponent<td::Button>())
        for (const td::ButtonCall& call : b->onClick) hasNext |= call.op == "NextLevel";
    }
    EXPECT_TRUE(hasNext) << level;
    EXPECT_FALSE(w->log().contains("Cant find")) << level;
  }
}
