// Masks clip what their subtree draws and where it takes presses; particle effects draw inside a canvas.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/particle_system.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/ui_service.h"
#include "ui_fixture.h"

namespace {

using uitest::Probe;

// A 400 x 200 window at the screen's centre (760..1160, 440..640) holding a row of two 300 x 300 buttons:
// A at the centre, B 500 to the right, outside the window.
const char* kWindow = R"({"objects":[
  {"name":"Ui","components":[{"type":"Canvas"}],"children":[
    {"name":"Window","components":[{"type":"RectLayout","sizeDelta":[400,200]},{"type":"RectMask"}],"children":[
      {"name":"Row","components":[{"type":"RectLayout","sizeDelta":[300,300]}],"children":[
        {"name":"A","components":[{"type":"RectLayout","sizeDelta":[300,300]},{"type":"Image"},
          {"type":"Button","onClick":[{"target":"Ui/Window/Row/A","op":"Hit"}]},{"type":"Probe"}]},
        {"name":"B","position":[500,0],"components":[{"type":"RectLayout","sizeDelta":[300,300]},{"type":"Image"},
          {"type":"Button","onClick":[{"target":"Ui/Window/Row/B","op":"Hit"}]},{"type":"Probe"}]}]}]},
    {"name":"Outside","position":[0,-400],"components":[{"type":"RectLayout","sizeDelta":[100,100]},{"type":"Image"}]}]}]})";

class Mask : public ::testing::Test {
 protected:
  void SetUp() override {
    world = uitest::makeWorld();
    world->types().add<Probe>();
    rendertest::load(*world, kWindow);
    world->frame(0.02);
  }
  /// The i-th image drawn (the list may open with the view's clear).
  const td::DrawCommand& command(size_t i) {
    std::vector<const td::DrawCommand*> images;
    for (const auto& c : rendertest::drawn(*world).commands)
      if (c.kind == td::DrawCommand::Kind::Rect) images.push_back(&c);
    return *images.at(i);
  }
  long hits(const char* path) {
    const auto& log = world->find(path)->getComponent<Probe>()->log;
    return std::count(log.begin(), log.end(), "hit");
  }
  std::unique_ptr<td::World> world;
};

TEST_F(Mask, EverythingBelowItDrawsClippedToItsRectangleAndNothingElseIs) {
  // A, B, Outside
  for (size_t i : {0u, 1u}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(command(i).clipped);
    EXPECT_FLOAT_EQ(command(i).clipMin.x, 760);
    EXPECT_FLOAT_EQ(command(i).clipMin.y, 440);
    EXPECT_FLOAT_EQ(command(i).clipMax.x, 1160);
    EXPECT_FLOAT_EQ(command(i).clipMax.y, 640);
  }
  EXPECT_FALSE(command(2).clipped);
}

TEST_F(Mask, APressLandsOnlyOnTheVisiblePartOfAClippedButton) {
  uitest::tap(*world, {960, 540});  // A, inside the window
  uitest::tap(*world, {960, 680});  // A's lower edge, below the window
  EXPECT_EQ(hits("Ui/Window/Row/A"), 1);
  uitest::tap(*world, {1460, 540});  // B, slid out of the window
  EXPECT_EQ(hits("Ui/Window/Row/B"), 0);
  // Slid into the window it takes presses again.
  world->find("Ui/Window/Row")->transform().setLocalPosition({-500, 0, 0});
  uitest::tap(*world, {960, 540});
  EXPECT_EQ(hits("Ui/Window/Row/B"), 1);
}

TEST_F(Mask, AMaskInsideAMaskClipsToTheOverlapAndADisabledMaskClipsNothing) {
  auto& row = *world->find("Ui/Window/Row");
  row.addComponent<td::RectMask>();  // 300 x 300 at the centre: narrower, taller
  world->frame(0.02);
  EXPECT_FLOAT_EQ(command(0).clipMin.x, 810);
  EXPECT_FLOAT_EQ(command(0).clipMax.x, 1110);
  EXPECT_FLOAT_EQ(command(0).clipMin.y, 440);
  EXPECT_FLOAT_EQ(command(0).clipMax.y, 640);
  // B (from x 1310) lies wholly outside what the two masks leave.
  EXPECT_FLOAT_EQ(command(1).clipMax.x, 1110);
  world->find("Ui/Window")->getComponent<td::RectMask>()->setEnabled(false);
  row.getComponent<td::RectMask>()->setEnabled(false);
  world->frame(0.02);
  EXPECT_FALSE(command(0).clipped);
  uitest::tap(*world, {1460, 540});
  EXPECT_EQ(hits("Ui/Window/Row/B"), 1);
}

TEST(UiParticles, ParticlesDrawInCanvasUnitsAtTheirObjectAndNotInTheWorld) {
  auto world = uitest::makeWorld();
  // At a 960 x 540 screen one canvas unit is half a pixel; the emitter sits 200 units right of the centre.
  world->service<td::Input>().setScreenSize({960, 540});
  rendertest::load(*world, R"({"objects":[
    {"name":"Cam","tag":"MainCamera","position":[0,0,-10],"components":[{"type":"Camera","size":5}]},
    {"name":"Ui","components":[{"type":"Canvas"}],"children":[
      {"name":"Effect","position":[200,0],"components":[{"type":"RectLayout","sizeDelta":[10,10]},
        {"type":"ParticleSystem","simulationSpace":"world","playOnStart":false,"rate":0,"speed":0,"size":40,
         "lifetime":10,"startColor":[1,0,0,1],"endColor":[1,0,0,1]},
        {"type":"UiParticles"}]}]}]})");
  auto* ps = world->find("Ui/Effect")->getComponent<td::ParticleSystem>();
  EXPECT_EQ(ps->simulationSpace, td::ParticleSystem::Space::Local);
  ps->emit(1);
  world->frame(0.02);
  const auto& cmds = rendertest::drawn(*world).commands;
  ASSERT_EQ(cmds.size(), 2u);  // the camera's clear, then the particle once, in the interface
  EXPECT_EQ(cmds[0].kind, td::DrawCommand::Kind::Clear);
  const td::DrawCommand& d = cmds[1];
  EXPECT_FLOAT_EQ(d.center.x, 480 + 100);
  EXPECT_FLOAT_EQ(d.center.y, 270);
  EXPECT_FLOAT_EQ(d.size.x, 20);
  EXPECT_EQ(d.color.g, 0);
  // Decoration never takes a press.
  EXPECT_EQ(world->service<td::UiService>().graphicAt({580, 270}), nullptr);
}

}  // namespace
