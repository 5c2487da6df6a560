// Level objects that lack what they work on: each says so in one line naming the object, and the game
// goes on.
#include <gtest/gtest.h>

#include "platform/render/sprite_renderer.h"
#include "tests/support/game_world.h"

using nlohmann::json;

TEST(MissingParts, OneLineNamesTheObjectAndNothingElseHappens) {
  struct Case {
    const char* what;
    const char* object;
  };
  // All are named Pool, so one log check and one lookup serve every case.
  const Case cases[] = {
      {"a pool drawn 0 wide", R"({"name": "Pool", "components": [
          {"type": "SpriteRenderer", "sprite": "sprites/water.svg", "drawMode": "tiled", "size": [0, 1]},
          {"type": "Water_Effect"}]})"},
      {"a pool without a sprite renderer", R"({"name": "Pool", "components": [{"type": "Water_Effect"}]})"},
      {"a loose body without a body", R"({"name": "Pool", "components": [{"type": "AddForceAtRandomDir"}]})"},
      {"a varied sound without a source", R"({"name": "Pool", "components": [{"type": "RandomizeAudio"}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gametest::GameWorld w;
    w.load({{"objects", {json::parse(c.object)}}});
    // Many frames, so a complaint repeated each frame would leave more than one line and fail the
    // count.
    w.frames(30);
    // Stops the test here on a wrong count, since the next check reads the first line.
    ASSERT_EQ(w->log().lines().size(), 1u);
    EXPECT_NE(w->log().lines()[0].find("on 'Pool'"), std::string::npos) << w->log().lines()[0];
    EXPECT_FALSE(w->failed());
    // Only the first case has a renderer; the others skip this check. Its width of 0 must stay 0.
    if (auto* sprite = w.obj("Pool").getComponent<td::SpriteRenderer>()) {
      EXPECT_EQ(sprite->size().x, 0) << "a pool without a width started to widen";
    }
  }
}
