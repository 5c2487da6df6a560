/*
 * Plays scripted pointer steps into a td::World and checks what UiService::pressOnInterface
 * reports after each one. For each case in the table the test loads a fresh world with a panel, a
 * label and a button, then run() feeds one step to td::Input and advances one frame before the
 * check. Steps of a case build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/ui_service.h"
#include "ui_fixture.h"

namespace {

// Screen points (origin top left): a button, a panel without one over the left quarter, a label that
// lets presses through, and the level.
const td::Vec2 kButton{1260, 340}, kPanel{200, 540}, kLabel{960, 540}, kLevel{1500, 900};

// Hold feeds nothing and lets a frame pass, which shows whether the answer lasts without new
// input.
enum class Do { Press, Move, Release, Hold, Tap, HideButton, DisableButton };
struct Step {
  Do what;
  // Read by Press, Move and Tap only; the other steps pass {}.
  td::Vec2 at;
  bool expected;  // pressOnInterface after the step's frame
};

void run(td::World& w, const Step& s) {
  td::Input& in = w.service<td::Input>();
  switch (s.what) {
    case Do::Press:
      in.feedPointerDown(s.at);
      break;
    case Do::Move:
      in.feedPointerMove(s.at);
      break;
    case Do::Release:
      in.feedPointerUp();
      break;
    case Do::Hold:
      break;
    case Do::Tap:  // down and up within one frame
      in.feedPointerDown(s.at);
      in.feedPointerUp();
      break;
    case Do::HideButton:
      w.find("Ui/Car")->setActive(false);
      break;
    case Do::DisableButton:
      w.find("Ui/Car")->getComponent<td::Button>()->interactable = false;
      break;
  }
  // Input goes in before the frame, so the check sees what this frame leaves; after a Tap the
  // press is already over and false is expected.
  w.frame(0.02);
}

TEST(PressOnInterface, APressIsTheInterfacesFromItsStartOnAControlUntilTheRelease) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"held on the button, then off it",
       {{Do::Press, kButton, true},
        {Do::Hold, {}, true},
        {Do::Move, kLevel, true},
        {Do::Release, {}, false},
        {Do::Hold, {}, false}}},
      {"on a panel without a button", {{Do::Press, kPanel, true}, {Do::Release, {}, false}}},
      {"on the level, then over the controls",
       {{Do::Press, kLevel, false},
        {Do::Move, kButton, false},
        {Do::Move, kPanel, false},
        {Do::Release, {}, false}}},
      {"on a label that lets presses through", {{Do::Press, kLabel, false}, {Do::Release, {}, false}}},
      {"down and up in one frame", {{Do::Tap, kButton, false}}},
      {"a second press after one on a control",
       {{Do::Press, kButton, true},
        {Do::Release, {}, false},
        {Do::Press, kLevel, false},
        {Do::Release, {}, false}}},
      {"on a button that cannot be used", {{Do::DisableButton, {}, false}, {Do::Press, kButton, true}}},
      {"on a button hidden while held",
       {{Do::Press, kButton, true}, {Do::HideButton, {}, true}, {Do::Release, {}, false}}},
  };
  for (const Case& c : cases) {
    // A new world per case, since a step may hide or disable the button.
    auto world = uitest::makeWorld();
    // The button sits 300 right of and 200 above the canvas centre (960, 540), which is kButton
    // (1260, 340) with y counted down.
    rendertest::load(*world, R"({"objects":[{"name":"Ui","components":[{"type":"Canvas"}],"children":[
        {"name":"Panel","components":[{"type":"RectLayout","anchorMin":[0,0],"anchorMax":[0.25,1],"sizeDelta":[0,0]},
          {"type":"Image"}]},
        {"name":"Label","components":[{"type":"RectLayout","sizeDelta":[400,100]},{"type":"Text","text":"Pull!"}]},
        {"name":"Car","position":[300,200],"components":[{"type":"RectLayout","sizeDelta":[200,100]},
          {"type":"Image"},{"type":"Button"}]}]}]})");
    world->frame(0.02);
    const td::UiService& ui = world->service<td::UiService>();
    EXPECT_FALSE(ui.pressOnInterface()) << c.name;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      run(*world, c.steps[i]);
      EXPECT_EQ(ui.pressOnInterface(), c.steps[i].expected) << c.name << ", step " << i;
    }
  }
}

}  // namespace
