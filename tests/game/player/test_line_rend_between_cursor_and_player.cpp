// The cursor line: from the torso to the cursor while the pointer is held, hidden with the cursor's
// sprite when released, red with the cursor when the time-out bar is below 1.
#include <gtest/gtest.h>

#include "game/player/effector_object.h"
#include "game/player/line_rend_between_cursor_and_player.h"
#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/slider.h"
#include "tests/support/game_world.h"

using gametest::GameWorld;
using nlohmann::json;

namespace {

// Checks the line and the cursor's sprite in a small scene without a ragdoll, where a bare object
// named Torso serves as the player's end. Each test presses the pointer, runs frames so that the
// cursor and then the line can follow, and reads both renderers. Pressing shows line and sprite
// together, releasing hides them together, and the bar's value decides their colour.
constexpr td::Color kStart{0.2f, 0.4f, 1.0f, 1.0f};
// Both colours must match the LineRenderer entry in kScene, because the colour test expects them
// back once the bar recovers.
constexpr td::Color kEnd{1.0f, 1.0f, 1.0f, 0.5f};

const json kScene = json::parse(R"({"objects": [
  {"name": "GameData", "components": [{"type": "PersistanceManager"}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "size": 5}]},
  {"name": "TimeOut", "components": [
    {"type": "Slider", "minValue": 0, "maxValue": 5, "value": 5},
    {"type": "cursorTimeOutSlider", "HowMuchSubtraction": 0, "fillSpeed": 0}]},
  {"name": "Effector", "tag": "Cursor", "position": [4, 1, 0], "components": [
    {"type": "CircleCollider2D", "radius": 0.25},
    {"type": "SpriteRenderer", "sprite": "sprites/cursor.svg"},
    {"type": "Effector_Object", "_slider": "TimeOut"}]},
  {"name": "Torso", "position": [-2, 3, 0]},
  {"name": "Line", "components": [
    {"type": "LineRenderer", "width": 0.1, "startColor": [0.2, 0.4, 1, 1], "endColor": [1, 1, 1, 0.5]},
    {"type": "LineRend_betweenCursorAndPlayer"}]}]})");

class CursorLine : public ::testing::Test {
 protected:
  void SetUp() override {
    w.load(kScene);
    // Tier 20 so that holding does not drain the bar while the test reads the colours.
    PersistanceManager::Instance(*w)->carData.CursorSliderUpgradeValue = 20;
    // The scene holds no character, so the torso is handed to the cursor directly.
    w.get<Effector_Object>("Effector").Player = &w.obj("Torso");
    w.frames(1);
  }
  td::LineRenderer& line() { return w.get<td::LineRenderer>("Line"); }
  td::SpriteRenderer& cursorSprite() { return w.get<td::SpriteRenderer>("Effector"); }
  td::Vec3 cursorPos() { return w.obj("Effector").transform().position(); }

  GameWorld w;
};

}  // namespace

TEST_F(CursorLine, JoinsTorsoAndCursorWhileHeld) {
  w.press({1500, 200});
  w.frames(2);
  ASSERT_EQ(line().positionCount(), 2);
  EXPECT_TRUE(line().enabled());
  EXPECT_TRUE(cursorSprite().enabled());
  const td::Vec3 cursor = cursorPos();
  EXPECT_EQ(line().position(0), td::Vec3(-2, 3, 0));
  EXPECT_EQ(line().position(1), td::Vec3(cursor.x, cursor.y, 0));
  // The line follows the torso as it moves.
  w.obj("Torso").transform().setPosition({1, 2, 7});
  w.frames(1);
  // The torso was moved to depth 7, yet the line's point stays at 0: only x and y are taken over.
  EXPECT_EQ(line().position(0), td::Vec3(1, 2, 0));
}

TEST_F(CursorLine, ReleasedHidesTheLineAndTheCursorSpriteWhereTheCursorStopped) {
  w.press({1500, 200});
  w.frames(2);
  const td::Vec3 held = cursorPos();
  w.release();
  w.frames(3);
  EXPECT_FALSE(line().enabled());
  EXPECT_FALSE(cursorSprite().enabled());
  // The comparison is exact: three frames after the release the cursor must not have drifted at
  // all.
  EXPECT_EQ(cursorPos(), held);
  w.press({1500, 200});
  w.frames(1);
  EXPECT_TRUE(line().enabled());
  EXPECT_TRUE(cursorSprite().enabled());
}

TEST_F(CursorLine, RedWithTheCursorOnlyBelowOne) {
  // The pointer stays down for all cases, so the line and sprite remain in use while the bar
  // changes.
  w.press();
  td::Slider& bar = w.get<td::Slider>("TimeOut");
  struct Case {
    float value;
    bool red;
  };
  // 1 itself still counts as enough and 0.999 does not. The last case, 1.2 after 0, shows that red
  // is undone when the bar refills.
  for (const Case& c :
       {Case{3, false}, Case{1.0f, false}, Case{0.999f, true}, Case{0, true}, Case{1.2f, false}}) {
    bar.setValue(c.value);
    w.frames(1);
    EXPECT_EQ(line().startColor, c.red ? td::Color::red() : kStart) << c.value;
    EXPECT_EQ(line().endColor, c.red ? td::Color::red() : kEnd) << c.value;
    // The sprite takes the colour of the line's end, so it is half transparent white whenever it
    // is not red.
    EXPECT_EQ(cursorSprite().color(), line().endColor) << c.value;
  }
}
