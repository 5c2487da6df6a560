// Painting keeps what it found among each object's components from frame to frame: every change game
// code makes to what is shown must still reach the very next frame's list.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace {

using Kind = td::DrawCommand::Kind;

// The helpers below find rectangles by exact colour, so the channels are plain zeros and ones,
// which the hex colours in the scene give without rounding.
const td::Color kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1};

// A graphic of a game's own that says nothing of what it paints from: painted every frame.
class Glow final : public td::Graphic {
  TD_COMPONENT(Glow)
 public:
  td::Color color = kRed;
  // The centre goes from the node's own rectangle to the canvas and then to the screen. The size
  // takes only the canvas scale, which is enough for a node that is neither scaled nor turned, as
  // in the scene below.
  void paint(const td::UiNode& node, td::PaintContext& ctx) override {
    td::DrawCommand& d = ctx.out.add(Kind::Rect);
    d.center = ctx.toScreen(node.toCanvas.apply(node.local.center()));
    d.size = node.local.size() * ctx.scale;
    d.color = color;
  }
};
// With no fields reflected, a scene can name the type but not set its colour, which starts as kRed
// and changes only from code.
void Glow::reflect(td::Reflect<Glow>&) {}
TD_DEFINE_COMPONENT(Glow)

class WideMetrics final : public td::TextMetrics {
 public:
  // Doubling the inherited measure gives a result that differs for any text of non-zero width, so
  // a layout kept from the old measure shows up.
  float width(const std::string& text, float sizePx) const override {
    return 2 * td::TextMetrics::width(text, sizePx);
  }
};

// A blue panel with a caption, a half-filled green bar, and an empty box; painted for a few frames
// first so that whatever painting keeps is warm.
std::unique_ptr<td::World> makeScene() {
  auto w = uitest::makeWorld();
  // The type has to be registered before the load, because the scene names it.
  w->types().add<Glow>();
  rendertest::load(*w, R"({"objects":[
      {"name":"Ui","components":[{"type":"Canvas"}],"children":[
        {"name":"Panel","components":[{"type":"RectLayout","sizeDelta":[400,200]},{"type":"Image","color":"#0000FF"}],
         "children":[{"name":"Caption","components":[{"type":"Text","text":"Go"}]}]},
        {"name":"Bar","position":[0,-300],"components":[{"type":"RectLayout","sizeDelta":[200,20]},
          {"type":"Image","color":"#00FF00","imageType":"filled","fillAmount":0.5}]},
        {"name":"Box","position":[0,300],"components":[{"type":"RectLayout","sizeDelta":[50,50]}]},
        {"name":"Spot","position":[300,300],"components":[{"type":"RectLayout","sizeDelta":[10,10]},{"type":"Glow"}]}]}]})");
  for (int i = 0; i < 3; ++i) w->frame(0.02);
  return w;
}

// Gives the first match, or null when there is none. The pointer leads into the list passed in, so
// it lasts only as long as that list is neither changed nor destroyed.
const td::DrawCommand* rectOf(const td::DrawList& l, td::Color c) {
  for (const td::DrawCommand& d : l.commands)
    if (d.kind == Kind::Rect && d.color == c) return &d;
  return nullptr;
}
const td::DrawCommand* textOf(const td::DrawList& l, const std::string& s) {
  for (const td::DrawCommand& d : l.commands)
    if (d.kind == Kind::Text && d.text == s) return &d;
  return nullptr;
}

// Each case gets a scene of its own, makes one change and has one frame to show it. The check then
// compares the list from before with the one after, mostly by direction or ratio, so it needs no
// exact pixel positions.
TEST(PaintChanges, EachChangeShowsInTheNextFrame) {
  struct Case {
    const char* what;
    std::function<void(td::World&)> change;
    std::function<void(const td::DrawList& before, const td::DrawList& after)> check;
  };
  auto image = [](td::World& w, const char* path) { return w.find(path)->getComponent<td::Image>(); };
  const Case cases[] = {
      {"text", [](td::World& w) { w.find("Ui/Panel/Caption")->getComponent<td::Text>()->setText("Stop"); },
       [](const td::DrawList&, const td::DrawList& l) {
         EXPECT_TRUE(textOf(l, "Stop"));
         EXPECT_FALSE(textOf(l, "Go"));
       }},
      {"colour", [&](td::World& w) { image(w, "Ui/Panel")->setColor(kRed); },
       [](const td::DrawList&, const td::DrawList& l) {
         EXPECT_TRUE(rectOf(l, kRed));
         EXPECT_FALSE(rectOf(l, kBlue));
       }},
      {"fill", [&](td::World& w) { image(w, "Ui/Bar")->setFillAmount(0.25f); },
       [](const td::DrawList& b, const td::DrawList& l) {
         ASSERT_TRUE(rectOf(l, kGreen));
         // The fill goes from 0.5 to 0.25, so the painted width halves: 50 units of the bar's 200
         // instead of 100.
         EXPECT_FLOAT_EQ(rectOf(l, kGreen)->size.x, rectOf(b, kGreen)->size.x * 0.5f);
       }},
      {"anchor",
       [](td::World& w) {
         auto* r = w.find("Ui/Panel")->getComponent<td::RectLayout>();
         // These are plain fields, written without a setter. With both anchors at the canvas's
         // bottom left corner the size stays the same and the panel's centre moves there from the
         // middle.
         r->anchorMin = r->anchorMax = {0, 0};
       },
       [](const td::DrawList& b, const td::DrawList& l) {
         ASSERT_TRUE(rectOf(l, kBlue));
         EXPECT_LT(rectOf(l, kBlue)->center.x, rectOf(b, kBlue)->center.x);
         // The caption goes along with its parent.
         EXPECT_LT(textOf(l, "Go")->a.x, textOf(b, "Go")->a.x);
       }},
      {"position",
       [](td::World& w) {
         w.find("Ui/Panel/Caption")->transform().setLocalPosition({100, 0, 0});
       },
       [](const td::DrawList& b, const td::DrawList& l) {
         EXPECT_GT(textOf(l, "Go")->a.x, textOf(b, "Go")->a.x);
       }},
      {"turned",
       [](td::World& w) { w.find("Ui/Panel")->transform().setLocalRotation(td::Quat::aroundZ(30)); },
       [](const td::DrawList&, const td::DrawList& l) {
         ASSERT_TRUE(rectOf(l, kBlue));
         // The angle in the command is in degrees, as given to aroundZ.
         EXPECT_NEAR(rectOf(l, kBlue)->angle, 30, 1e-4);
       }},
      {"parent scaled",
       [](td::World& w) {
         w.find("Ui/Panel")->transform().setLocalScale({0.5f, 0.5f, 1});
       },
       [](const td::DrawList& b, const td::DrawList& l) {
         ASSERT_TRUE(rectOf(l, kBlue));
         EXPECT_FLOAT_EQ(rectOf(l, kBlue)->size.x, rectOf(b, kBlue)->size.x * 0.5f);
         // The caption itself was not touched, so its smaller size can come only from the scale of
         // its parent.
         EXPECT_LT(textOf(l, "Go")->size1, textOf(b, "Go")->size1);
       }},
      {"inactive", [](td::World& w) { w.find("Ui/Panel")->setActive(false); },
       [](const td::DrawList&, const td::DrawList& l) {
         // Switching off an object takes its children along, while the bar, a sibling, must stay.
         EXPECT_FALSE(rectOf(l, kBlue));
         EXPECT_FALSE(textOf(l, "Go"));
         EXPECT_TRUE(rectOf(l, kGreen));
       }},
      {"disabled", [&](td::World& w) { image(w, "Ui/Panel")->setEnabled(false); },
       [](const td::DrawList&, const td::DrawList& l) {
         EXPECT_FALSE(rectOf(l, kBlue));
         // Disabling the component hides only its own picture: the object is still active, so its
         // child goes on being painted. Compare the inactive case above.
         EXPECT_TRUE(textOf(l, "Go"));
       }},
      {"graphic added", [](td::World& w) { w.find("Ui/Box")->addComponent<td::Image>().setColor(kRed); },
       [](const td::DrawList& b, const td::DrawList& l) {
         EXPECT_TRUE(rectOf(l, kRed));
         // The box had nothing to paint before, so the new image must add exactly one command,
         // with none lost or doubled.
         EXPECT_EQ(l.commands.size(), b.commands.size() + 1);
       }},
      {"graphic destroyed", [&](td::World& w) { w.destroy(image(w, "Ui/Panel")); },
       [](const td::DrawList&, const td::DrawList& l) {
         EXPECT_FALSE(rectOf(l, kBlue));
         // Only the component goes; the object and its child remain in the hierarchy.
         EXPECT_TRUE(textOf(l, "Go"));
       }},
      {"layout destroyed",
       [](td::World& w) { w.destroy(w.find("Ui/Panel")->getComponent<td::RectLayout>()); },
       [](const td::DrawList& b, const td::DrawList& l) {
         // Without its layout the panel covers the whole canvas.
         ASSERT_TRUE(rectOf(l, kBlue));
         EXPECT_GT(rectOf(l, kBlue)->size.x, rectOf(b, kBlue)->size.x);
       }},
      {"sprite", [&](td::World& w) { image(w, "Ui/Panel")->setSprite(td::Sprite("sprites/coin.svg")); },
       [](const td::DrawList&, const td::DrawList& l) {
         EXPECT_FALSE(rectOf(l, kBlue));
         bool found = false;
         for (const td::DrawCommand& d : l.commands) found = found || d.image == "sprites/coin.svg";
         EXPECT_TRUE(found);
       }},
      {"text measure",
       [](td::World& w) { w.service<td::RenderService>().setTextMetrics(std::make_unique<WideMetrics>()); },
       [](const td::DrawList& b, const td::DrawList& l) {
         // Nothing in the scene changes here, only the measure held by the render service. The
         // caption is centred, so a text measured twice as wide has to start further left.
         EXPECT_LT(textOf(l, "Go")->a.x, textOf(b, "Go")->a.x);
       }},
      {"own graphic", [](td::World& w) { w.find("Ui/Spot")->getComponent<Glow>()->color = kGreen; },
       [](const td::DrawList& b, const td::DrawList& l) {
         // The bar is green too: one more green rectangle than before.
         auto greens = [](const td::DrawList& list) {
           int n = 0;
           for (const td::DrawCommand& d : list.commands) n += d.kind == Kind::Rect && d.color == kGreen;
           return n;
         };
         // The colour is a plain field and its writing tells nobody, so this holds only if such a
         // graphic is painted anew each frame.
         EXPECT_EQ(greens(l), greens(b) + 1);
       }},
      {"object added",
       [](td::World& w) {
         td::Object& o = w.createObject("Extra", w.find("Ui/Box"));
         // Neither the object nor its text existed in the frames painted so far, so the node has
         // to join the hierarchy below an object that had no children.
         o.addComponent<td::Text>().setText("New");
       },
       [](const td::DrawList&, const td::DrawList& l) { EXPECT_TRUE(textOf(l, "New")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = makeScene();
    // A copy, not a reference: drawn gives access to the live list, which the next frame changes,
    // and both states are needed for the comparison.
    const td::DrawList before = rendertest::drawn(*w);
    // The checks follow pointers into the earlier list, so the panel and the caption must be in
    // it.
    ASSERT_TRUE(rectOf(before, kBlue));
    ASSERT_TRUE(textOf(before, "Go"));
    c.change(*w);
    w->frame(0.02);
    c.check(before, rendertest::drawn(*w));
  }
}

// Turning a panel off and on again, or swapping what it shows, leaves nothing behind.
TEST(PaintChanges, BackAsBeforeOnceUndone) {
  auto w = makeScene();
  const td::DrawList before = rendertest::drawn(*w);
  td::Object* panel = w->find("Ui/Panel");
  panel->setActive(false);
  // The frame between the two switches matters: without it painting would never see the panel
  // gone, and nothing would be tested. The same goes for the frame between destroying the image
  // and adding another.
  w->frame(0.02);
  panel->setActive(true);
  w->frame(0.02);
  ASSERT_EQ(rendertest::drawn(*w).commands.size(), before.commands.size());
  w->destroy(panel->getComponent<td::Image>());
  w->frame(0.02);
  // The new image takes nothing over from the destroyed one, so its colour has to be set again to
  // match the earlier list.
  panel->addComponent<td::Image>().setColor(kBlue);
  w->frame(0.02);
  const td::DrawList& after = rendertest::drawn(*w);
  // This must stop the test on a mismatch, since the loop uses one index for both lists. Comparing
  // by index also checks that the panel returned to its old place in the order.
  ASSERT_EQ(after.commands.size(), before.commands.size());
  for (size_t i = 0; i < after.commands.size(); ++i) {
    EXPECT_EQ(after.commands[i].kind, before.commands[i].kind) << i;
    EXPECT_EQ(after.commands[i].center, before.commands[i].center) << i;
    EXPECT_EQ(after.commands[i].color, before.commands[i].color) << i;
  }
}

}  // namespace

namespace {

// A node kept out of a frame, or moved under another parent in the same place of the order, is laid
// out afresh: what changed above it meanwhile still shows. Each ends as a scene built that way would.
TEST(PaintChanges, NodesAwayOrMovedAreLaidOutAfresh) {
  const char* scene = R"({"objects":[{"name":"Ui","components":[{"type":"Canvas"}],"children":[
      {"name":"Frame","position":[300,0],"components":[{"type":"RectLayout","sizeDelta":[200,100]}],
       "children":[{"name":"Tip","components":[{"type":"Text","text":"Tip"}]}]}]}]})";
  // Needs the text to be in the list, as a missing one would give a null pointer; so it is not
  // called while Tip is hidden.
  auto textX = [](td::World& w) { return textOf(rendertest::drawn(w), "Tip")->a.x; };
  auto start = [&] {
    auto w = uitest::makeWorld();
    rendertest::load(*w, scene);
    w->frame(0.02);
    return w;
  };
  {
    SCOPED_TRACE("hidden while its parent moved");
    auto w = start();
    const float before = textX(*w);
    td::Object* tip = w->find("Ui/Frame/Tip");
    tip->setActive(false);
    w->frame(0.02);
    // The parent moves 600 units left while Tip is out of the frames, so whatever was kept for Tip
    // dates from before the move. When Tip returns it has to appear on the left.
    w->find("Ui/Frame")->transform().setLocalPosition({-300, 0, 0});
    w->frame(0.02);
    w->frame(0.02);
    tip->setActive(true);
    w->frame(0.02);
    EXPECT_LT(textX(*w), before);
  }
  {
    SCOPED_TRACE("moved from its parent to the canvas, keeping its local pose");
    auto w = start();
    const float before = textX(*w);
    // Tip comes right after Frame in hierarchy order both before and after this, so its place
    // alone does not reveal the new parent. Its centre goes from 300 right of the middle to the
    // middle itself.
    w->find("Ui/Frame/Tip")->setParent(w->find("Ui"), false);
    w->frame(0.02);
    // Now it covers the whole canvas, centred on the screen.
    EXPECT_NE(textX(*w), before);
    auto fresh = uitest::makeWorld();
    rendertest::load(*fresh, R"({"objects":[{"name":"Ui","components":[{"type":"Canvas"}],"children":[
        {"name":"Frame","position":[300,0],"components":[{"type":"RectLayout","sizeDelta":[200,100]}]},
        {"name":"Tip","components":[{"type":"Text","text":"Tip"}]}]}]})");
    fresh->frame(0.02);
    // Exact equality is meant: the moved node and one loaded in that place should go through the
    // same arithmetic.
    EXPECT_EQ(textX(*w), textX(*fresh));
  }
}

// Keys are equal only when every value added is the same to the bit, whatever memory they reuse.
TEST(PaintKeyTest, EqualOnlyForTheSameBits) {
  using Fill = std::function<void(td::PaintKey&)>;
  // Some pairs would pass as equal under a looser comparison: -0 and 0 are equal as floats but
  // differ in the sign bit, and "ab" with a trailing zero differs only in length. The same image
  // path built in two ways must still match.
  struct Case {
    const char* what;
    Fill a, b;
    bool equal;
  } cases[] = {
      {"same text", [](td::PaintKey& k) { k.add(std::string("Coins")); },
       [](td::PaintKey& k) { k.add(std::string("Coins")); }, true},
      {"text one letter off", [](td::PaintKey& k) { k.add(std::string("Coins 1")); },
       [](td::PaintKey& k) { k.add(std::string("Coins 2")); }, false},
      {"text a zero longer", [](td::PaintKey& k) { k.add(std::string("ab")); },
       [](td::PaintKey& k) { k.add(std::string("ab\0", 3)); }, false},
      {"-0 and 0", [](td::PaintKey& k) { k.add(-0.0f); }, [](td::PaintKey& k) { k.add(0.0f); }, false},
      {"another image", [](td::PaintKey& k) { k.add(td::Sprite("sprites/coin.svg")); },
       [](td::PaintKey& k) { k.add(td::Sprite("sprites/star.svg")); }, false},
      {"the same image", [](td::PaintKey& k) { k.add(td::Sprite("sprites/coin.svg")); },
       [](td::PaintKey& k) { k.add(td::Sprite(std::string("sprites/") + "coin.svg")); }, true},
      {"a longer key", [](td::PaintKey& k) { k.add(kRed); },
       [](td::PaintKey& k) {
         // Everything in the shorter key is also the start of this one, so only the length tells
         // them apart.
         k.add(kRed);
         k.add(1.0f);
       },
       false},
  };
  // Both keys live across all cases. The loop fills them with 0 to 39 and 1 to 40, which differ at
  // every place, so a comparison that read past the current end would find leftovers that
  // disagree.
  td::PaintKey a, b;
  // Long keys first, so that the cases reuse memory with old words in it.
  for (int i = 0; i < 40; ++i) a.add(static_cast<uint32_t>(i)), b.add(static_cast<uint32_t>(i + 1));
  for (const Case& c : cases) {
    a.clear();
    b.clear();
    c.a(a);
    c.b(b);
    EXPECT_EQ(a == b, c.equal) << c.what;
  }
}

}  // namespace
