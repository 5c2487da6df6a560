/*
 * Presses, slides and taps on buttons in a loaded scene, and checks which handlers run and how the
 * button looks. A press goes to the topmost graphic under the pointer and from there to its
 * button; a release over that same button runs the handlers named in the content, then or earlier
 * any listeners added in code. Probe components write down the calls they get, so the tests
 * compare logs. The later tests load scenes of their own for looks, content errors and templates.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/ui_service.h"
#include "ui_fixture.h"

namespace {

using uitest::Probe;

// A 200 x 100 button centred at (1260, 340) on screen, over a second canvas's button at the same place
// when "Under" is shown; a panel image (no button) on a third canvas can cover both.
const char* kScene = R"({"objects":[
  {"name":"Logic","components":[{"type":"Probe"}]},
  {"name":"Low","components":[{"type":"Canvas","sortingOrder":0}],"children":[
    {"name":"Under","position":[300,200],"components":[{"type":"RectLayout","sizeDelta":[200,100]},{"type":"Image"},
      {"type":"Button","onClick":[{"target":"Logic","op":"Named","arg":"under"}]}]}]},
  {"name":"Ui","components":[{"type":"Canvas","sortingOrder":5}],"children":[
    {"name":"Play","position":[300,200],"components":[{"type":"RectLayout","sizeDelta":[200,100]},{"type":"Image"},
      {"type":"Probe"},
      {"type":"Button","onClick":[{"target":"Logic","component":"Probe","op":"Hit"},{"target":"Logic","op":"Add","arg":3}]}],
     "children":[{"name":"Label","components":[{"type":"Text","text":"Play","raycastTarget":true}]}]}]},
  {"name":"Top","active":false,"components":[{"type":"Canvas","sortingOrder":9}],"children":[
    {"name":"Panel","components":[{"type":"RectLayout","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},
      {"type":"Image","color":[1,1,1,0]}]}]}]})";

// Two probes are watched: logic is the target of the onClick handlers, while playProbe sits on the
// button's own object and hears the pointer events. The raw pointers belong to the world, and a
// test that destroys the button must not use play again.
class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = uitest::makeWorld();
    // The scene names the type Probe, so it has to be registered before the load.
    world->types().add<Probe>();
    rendertest::load(*world, kScene);
    world->frame(0.02);
    logic = world->find("Logic")->getComponent<Probe>();
    play = world->find("Ui/Play")->getComponent<td::Button>();
    playProbe = world->find("Ui/Play")->getComponent<Probe>();
  }
  std::unique_ptr<td::World> world;
  Probe* logic = nullptr;
  td::Button* play = nullptr;
  Probe* playProbe = nullptr;
  // The screen's centre is (960, 540) and screen y runs downwards, so a canvas position of (300,
  // 200) lands at (960 + 300, 540 - 200). The button covers 1160 to 1360 across and 290 to 390
  // down; off is well outside.
  const td::Vec2 on{1260, 340}, off{100, 100};
};

TEST_F(ButtonTest, APressCallsTheHandlersByNameOnUpOverTheSameButton) {
  uitest::press(*world, on);
  EXPECT_TRUE(logic->log.empty());  // nothing on the way down
  EXPECT_EQ(play->state(), td::Button::State::Pressed);
  uitest::release(*world);
  // The handlers run in the order they are listed. The first names its component, the second
  // leaves it to be found on the target.
  EXPECT_EQ(logic->log, (std::vector<std::string>{"hit", "add 3"}));
  EXPECT_EQ(playProbe->log, (std::vector<std::string>{"pressed", "released"}));
  EXPECT_EQ(play->state(), td::Button::State::Normal);
}

TEST_F(ButtonTest, SlidingOffCancelsThePressAndSaysSo) {
  uitest::press(*world, on);
  uitest::move(*world, off);
  // The press is shown as cancelled while the pointer is still down.
  EXPECT_EQ(play->state(), td::Button::State::Normal);
  uitest::release(*world);
  EXPECT_TRUE(logic->log.empty());
  // The button's object is told that the pointer left, and gets no release.
  EXPECT_EQ(playProbe->log, (std::vector<std::string>{"pressed", "left"}));
  // Down elsewhere and up over the button is no press either.
  uitest::press(*world, off);
  uitest::move(*world, on);
  uitest::release(*world);
  EXPECT_TRUE(logic->log.empty());
  // Off and back on before the release still counts.
  uitest::press(*world, on);
  uitest::move(*world, off);
  uitest::move(*world, on);
  uitest::release(*world);
  // One click logs two entries, one for each handler; the two cancelled attempts above added none.
  EXPECT_EQ(logic->log.size(), 2u);
}

TEST_F(ButtonTest, TheTopmostCanvasTakesThePressAndALabelPassesItToItsButton) {
  // The label sits over the button; presses on it reach the button, never the canvas below.
  uitest::tap(*world, on);
  EXPECT_EQ(logic->log, (std::vector<std::string>{"hit", "add 3"}));
  // A non-interactable button still covers what is under it.
  logic->log.clear();
  play->interactable = false;
  // The state follows the field at once, without a frame in between.
  EXPECT_EQ(play->state(), td::Button::State::Disabled);
  uitest::tap(*world, on);
  // Empty means that neither this button's handlers nor those of the button below ran.
  EXPECT_TRUE(logic->log.empty());
  // Hidden, it lets the lower canvas's button have it.
  play->object().setActive(false);
  // Inactive objects take no presses, so the same point now reaches the lower canvas.
  uitest::tap(*world, on);
  EXPECT_EQ(logic->log, (std::vector<std::string>{"named under"}));
  // A panel on a higher canvas takes every press, see-through or not.
  logic->log.clear();
  for (auto& root : world->sceneRoots())
    if (root->name() == "Top") root->setActive(true);  // hidden objects are not found by name
  uitest::tap(*world, on);
  EXPECT_TRUE(logic->log.empty());
  // This point is canvas position (300, -200), away from both buttons. The panel is found there
  // because its anchors stretch it over the whole canvas, although its colour has an alpha of 0.
  EXPECT_EQ(world->service<td::UiService>().graphicAt({1260, 740})->name(), "Panel");
}

TEST_F(ButtonTest, HandlersMayDestroyTheButtonAndCodeListenersRunToo) {
  int calls = 0;
  // The listener destroys the button in the middle of its own click. The click must still finish
  // without touching freed memory.
  play->addClickListener([&] {
    ++calls;
    world->destroy(&play->object());
  });
  uitest::tap(*world, on);
  EXPECT_EQ(calls, 1);
  // Both handlers from the content still ran for the click that destroyed the button.
  EXPECT_EQ(logic->log.size(), 2u);
  uitest::tap(*world, on);  // gone: the lower button gets it now
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(logic->log.back(), "named under");
}

TEST(ButtonLooks, TheTargetShowsTheStateByTintOrSprite) {
  // A 200 x 100 button at the screen's centre: its own image under a face that covers it.
  enum class State { Normal, Pressed, Disabled };
  // The colours and sprites are those expected in the draw commands. A tint multiplies the image's
  // own colour: the button's (1, 0.5, 1, 1) times the normal tint (1, 1, 0.5, 1) gives (1, 0.5,
  // 0.5, 1), and times the pressed tint of 0.5 gives (0.5, 0.25, 0.5, 1). The face is white, so it
  // takes on the tint itself.
  struct Case {
    const char* transition;
    bool targetFace;
    State state;
    td::Color button, face;
    const char *buttonSprite, *faceSprite;
  } cases[] = {
      {"colorTint", false, State::Normal, {1, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, "button.svg", "coin.svg"},
      {"colorTint", false, State::Pressed, {0.5f, 0.25f, 0.5f, 1}, {1, 1, 1, 1}, "button.svg", "coin.svg"},
      {"colorTint", false, State::Disabled, {1, 0.5f, 1, 0.5f}, {1, 1, 1, 1}, "button.svg", "coin.svg"},
      {"spriteSwap", false, State::Normal, {1, 0.5f, 1, 1}, {1, 1, 1, 1}, "button.svg", "coin.svg"},
      {"spriteSwap", false, State::Pressed, {1, 0.5f, 1, 1}, {1, 1, 1, 1}, "button_pressed.svg", "coin.svg"},
      {"spriteSwap",
       false,
       State::Disabled,
       {1, 0.5f, 1, 1},
       {1, 1, 1, 1},
       "button_disabled.svg",
       "coin.svg"},
      {"none", false, State::Pressed, {1, 0.5f, 1, 1}, {1, 1, 1, 1}, "button.svg", "coin.svg"},
      // A named target takes the look; the button's own image keeps its colour.
      {"colorTint", true, State::Pressed, {1, 0.5f, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, "button.svg", "coin.svg"},
      {"spriteSwap", true, State::Pressed, {1, 0.5f, 1, 1}, {1, 1, 1, 1}, "button.svg", "button_pressed.svg"},
  };
  for (const Case& c : cases) {
    // A new world for each case, so no pressed pointer or changed look carries over.
    auto world = uitest::makeWorld();
    rendertest::load(*world,
                     std::string(R"({"objects":[{"name":"Ui","components":[{"type":"Canvas"}],"children":[
        {"name":"B","components":[{"type":"RectLayout","sizeDelta":[200,100]},
          {"type":"Image","sprite":"sprites/button.svg","color":[1,0.5,1,1]},
          {"type":"Button","transition":")") +
                         c.transition + R"(","normalColor":[1,1,0.5,1],
           "pressedColor":[0.5,0.5,0.5,1],"disabledColor":[1,1,1,0.5],
           "pressedSprite":"sprites/button_pressed.svg","disabledSprite":"sprites/button_disabled.svg")" +
                         (c.targetFace ? R"(,"targetGraphic":"Ui/B/Face")" : "") + R"(}],
         "children":[{"name":"Face","components":[{"type":"Image","sprite":"sprites/coin.svg"}]}]}]}]})");
    world->frame(0.02);
    if (c.state == State::Pressed) uitest::press(*world, {960, 540});
    if (c.state == State::Disabled) world->find("Ui/B")->getComponent<td::Button>()->interactable = false;
    // The draw commands are built by a frame, so the new state needs one more before they are
    // read.
    world->frame(0.02);
    const auto& cmds = rendertest::drawn(*world).commands;
    ASSERT_GE(cmds.size(), 2u);
    // A parent is drawn before its children, so the last two commands are the button and then its
    // face. They are counted from the end because the clear comes first.
    const td::DrawCommand &button = cmds[cmds.size() - 2], &face = cmds.back();
    const std::string what = std::string(c.transition) +
                             (c.targetFace ? " on the face, state " : ", state ") +
                             std::to_string(static_cast<int>(c.state));
    EXPECT_EQ(button.color, c.button) << what;
    EXPECT_EQ(face.color, c.face) << what;
    EXPECT_EQ(button.image, std::string("sprites/") + c.buttonSprite) << what;
    EXPECT_EQ(face.image, std::string("sprites/") + c.faceSprite) << what;
  }
}

TEST(ButtonContent, HandlersNameRealOperationsWithFittingArguments) {
  // The message is only a part of the expected error, enough to tell the cases apart. A named
  // class is checked before the target is: Image is refused for not offering Click although Logic
  // has no Image either, while Button does offer Click and is refused because Logic has none.
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {R"({"target":"Logic","op":"Nope"})",
       "field 'onClick[0]' calls 'Nope', which no component of 'Logic' offers"},
      {R"({"target":"Logic","component":"Probe","op":"Nope"})", "calls 'Nope', which Probe does not offer"},
      {R"({"target":"Logic","component":"Unknown","op":"Hit"})", "names no component class 'Unknown'"},
      {R"({"target":"Logic","component":"Image","op":"Click"})", "which Image does not offer"},
      {R"({"target":"Logic","component":"Button","op":"Click"})", "targets 'Logic', which has no Button"},
      {R"({"target":"Nobody","op":"Hit"})", "refers to 'Nobody', which does not exist"},
      {R"({"target":"Logic","op":"Add","arg":"three"})",
       "calls 'Add' with an argument that does not suit it (it takes a int)"},
      {R"({"target":"Logic","op":"Hit","arg":1})", "(it takes none)"},
      {R"({"target":"Logic","op":"Hit","arg":[1]})", "\"arg\" to be a bool, a number or a string"},
      {R"({"op":"Hit"})", "expects {\"target\""},
      {R"({"target":"Logic","op":"Hit","when":"now"})", "no handler setting 'when'"},
  };
  for (const Case& c : cases) {
    auto world = uitest::makeWorld();
    world->types().add<Probe>();
    // Handlers are checked while the scene loads, so a mistake shows up without any press.
    const std::string err = rendertest::loadError(*world, std::string(R"({"objects":[
        {"name":"Logic","components":[{"type":"Probe"}]},
        {"name":"Ui","components":[{"type":"Canvas"}],"children":[
          {"name":"B","components":[{"type":"Image"},{"type":"Button","onClick":[)") +
                                                              c.call + "]}]}]}]}");
    EXPECT_NE(err.find(c.message), std::string::npos) << c.call << " -> " << err;
    // The error has to stay on one line.
    EXPECT_EQ(err.find('\n'), std::string::npos);
  }
}

TEST(ButtonTemplates, ACopiedButtonCallsTheCopyOfItsTarget) {
  auto world = uitest::makeWorld();
  world->types().add<Probe>();
  // The target "/" stands for the root of the button's own tree, so it needs no name and fits each
  // copy.
  world->addTemplate(
      "panel", nlohmann::json::parse(R"({"name":"Panel","components":[{"type":"Canvas"},{"type":"Probe"}],
      "children":[{"name":"B","components":[{"type":"Image"},{"type":"Button","onClick":[{"target":"/","op":"Hit"}]}]}]})"));
  rendertest::load(*world, R"({"objects":[]})");
  td::Object* a = world->instantiate(world->loadTemplate("panel"), {});
  world->frame(0.02);
  // Clicks through code, with no pointer or screen position involved.
  a->findChild("B")->getComponent<td::Button>()->click();
  // The hit must land on the probe of the new copy, not on that of the template.
  EXPECT_EQ(a->getComponent<Probe>()->log, std::vector<std::string>{"hit"});
}

}  // namespace
