#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/graphic.h"
#include "platform/ui/ui_service.h"
#include "ui_fixture.h"

namespace {

using Kind = td::DrawCommand::Kind;
using uitest::Probe;

// An interface graphic the engine does not know: a disc inscribed in its rectangle, drawn as a quad.
class Disc final : public td::Graphic {
  TD_COMPONENT(Disc)
 public:
  td::Color color = td::Color::white();
  void paint(const td::UiNode& node, td::PaintContext& ctx) override {
    td::DrawCommand& d = ctx.out.add(Kind::Rect);
    d.center = ctx.toScreen(node.toCanvas.apply(node.local.center()));
    d.size = node.local.size() * ctx.scale;
    d.color = color;
  }
  bool contains(const td::UiNode& node, td::Vec2 local) const override {
    const td::Vec2 d = local - node.local.center();
    const td::Vec2 half = node.local.size() * 0.5f;
    return std::hypot(d.x, d.y) <= std::min(half.x, half.y);
  }
};
void Disc::reflect(td::Reflect<Disc>& r) {
  r.field("color", &Disc::color)
      .field("raycastTarget", static_cast<bool Disc::*>(&td::Graphic::raycastTarget));
}
TD_DEFINE_COMPONENT(Disc)

// A 200 x 200 button at the screen's centre, a disc of the same size over it, and a caption over both.
class GraphicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = uitest::makeWorld();
    world->types().add<Probe>();
    world->types().add<Disc>();
    rendertest::load(*world, R"({"objects":[
        {"name":"Logic","components":[{"type":"Probe"}]},
        {"name":"Ui","components":[{"type":"Canvas"}],"children":[
          {"name":"Key","components":[{"type":"RectLayout","sizeDelta":[200,200]},{"type":"Image","color":"#0000FF"},
            {"type":"Button","onClick":[{"target":"Logic","op":"Hit"}]}]},
          {"name":"Dot","components":[{"type":"RectLayout","sizeDelta":[200,200]},{"type":"Disc","color":"#FF0000"}],
           "children":[{"name":"Caption","components":[{"type":"Text","text":"Go"}]}]}]}]})");
    world->frame(0.02);
    logic = world->find("Logic")->getComponent<Probe>();
    disc = world->find("Ui/Dot")->getComponent<Disc>();
  }
  std::unique_ptr<td::World> world;
  Probe* logic = nullptr;
  Disc* disc = nullptr;
  const td::Vec2 middle{960, 540}, corner{875, 455};  // the corner: inside the square, outside the disc
};

TEST_F(GraphicTest, ANewGraphicPaintsInHierarchyOrderUntilDisabled) {
  const auto& c = rendertest::drawn(*world).commands;
  ASSERT_EQ(c.size(), 4u);  // the clear, the key, the disc, its caption
  EXPECT_EQ(c[1].color, (td::Color{0, 0, 1, 1}));
  EXPECT_EQ(c[2].color, (td::Color{1, 0, 0, 1}));
  EXPECT_EQ(c[2].center, (td::Vec2{960, 540}));
  EXPECT_EQ(c[2].size, (td::Vec2{200, 200}));
  EXPECT_EQ(c[3].kind, Kind::Text);
  disc->setEnabled(false);
  world->frame(0.02);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[2].kind, Kind::Text);
}

TEST_F(GraphicTest, ANewGraphicTakesPressesOnlyWhereItsShapeIs) {
  td::UiService& ui = world->service<td::UiService>();
  // The same two points with the origin at the bottom left.
  EXPECT_EQ(ui.graphicAt({960, 540}), &disc->object());
  EXPECT_EQ(ui.graphicAt({875, 625}), world->find("Ui/Key"));
  uitest::tap(*world, middle);
  EXPECT_TRUE(logic->log.empty());
  uitest::tap(*world, corner);
  EXPECT_EQ(logic->log, std::vector<std::string>{"hit"});
  // Not a raycast target, or disabled: presses go through it.
  for (bool disable : {false, true}) {
    logic->log.clear();
    disc->raycastTarget = disable;
    disc->setEnabled(!disable);
    uitest::tap(*world, middle);
    EXPECT_EQ(logic->log, std::vector<std::string>{"hit"}) << (disable ? "disabled" : "no raycast target");
  }
}

}  // namespace
