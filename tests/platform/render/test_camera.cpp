/*
 * Checks how the camera converts between screen pixels, viewport fractions and world points, and
 * which camera counts as the main one. The tests build a world from the fixture, load a scene from
 * JSON and fetch the camera through td::Camera::main. Expected numbers are then worked out by hand
 * from the scene's position, size and rotation and from the screen's shape.
 */
#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "render_fixture.h"

namespace {

using td::Vec2;
using td::Vec3;

struct Screen {
  float w, h;
};
// googletest finds this by argument-dependent lookup, so a failing parameter shows as 1920x1080
// and not as a dump of raw bytes.
void PrintTo(const Screen& s, std::ostream* os) {
  *os << s.w << "x" << s.h;
}

class CameraRoundTrip : public ::testing::TestWithParam<Screen> {};

TEST_P(CameraRoundTrip, ScreenToWorldAndBackIsTheSamePoint) {
  auto world = rendertest::makeWorld();
  // Screen size drives both the pixel range and the view's width, so it is set before any
  // conversion is made.
  world->service<td::Input>().setScreenSize({GetParam().w, GetParam().h});
  rendertest::load(*world, R"({"objects":[{"name":"Cam","tag":"MainCamera","position":[3,-2,-10],
      "components":[{"type":"Camera","size":5}]}]})");
  td::Camera* cam = td::Camera::main(*world);
  ASSERT_NE(cam, nullptr);
  const float w = GetParam().w, h = GetParam().h;
  // Two opposite corners, a point at depth 0 (level with the camera itself) and an arbitrary one.
  // Depth passes through unscaled: s.z = 5 gives a world z of -10 + 5 = -5.
  for (Vec3 s : {Vec3{0, 0, 10}, Vec3{w, h, 10}, Vec3{w * 0.25f, h * 0.8f, 0}, Vec3{17, 3, 5}}) {
    const Vec3 wp = cam->screenToWorldPoint(s);
    const Vec3 back = cam->worldToScreenPoint(wp);
    EXPECT_NEAR(back.x, s.x, 1e-3f);
    EXPECT_NEAR(back.y, s.y, 1e-3f);
    EXPECT_NEAR(back.z, s.z, 1e-5f);
    EXPECT_NEAR(wp.z, -10 + s.z, 1e-5f);  // depth in front of the camera
  }
  // The view is 2 x size high and as wide as the screen's shape says, centred on the camera.
  const Vec3 bottomLeft = cam->screenToWorldPoint({0, 0, 10});
  const Vec3 topRight = cam->screenToWorldPoint({w, h, 10});
  // Camera y is -2 and size 5, so the view runs from -7 to 3 whatever the screen. Only the width
  // varies: 10 * 1920 / 1080 = 17.78 units, but 10 * 720 / 1280 = 5.63 on the upright screen.
  EXPECT_NEAR(bottomLeft.y, -7, 1e-4f);
  EXPECT_NEAR(topRight.y, 3, 1e-4f);
  EXPECT_NEAR(topRight.x - bottomLeft.x, 10 * w / h, 1e-3f);
  EXPECT_NEAR((topRight.x + bottomLeft.x) / 2, 3, 1e-4f);
  // A point straight ahead of the camera sits at the viewport's middle, and its z is the distance
  // from the camera: 0 - (-10) = 10.
  const Vec3 vp = cam->worldToViewportPoint({3, -2, 0});
  EXPECT_NEAR(vp.x, 0.5f, 1e-6f);
  EXPECT_NEAR(vp.y, 0.5f, 1e-6f);
  EXPECT_NEAR(vp.z, 10, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, CameraRoundTrip,
                         ::testing::Values(Screen{1920, 1080}, Screen{1280, 720}, Screen{2400, 1080},
                                           Screen{1024, 768}, Screen{720, 1280}));

// "Other" comes first but has no tag, and "Off" has the tag but is disabled, so "Main" wins
// despite its place in the list. With "Main" inactive nothing qualifies until "Off" is enabled,
// which shows that the lookup follows later changes.
TEST(Camera, TheMainCameraIsTheActiveOneTaggedMainCamera) {
  auto world = rendertest::makeWorld();
  rendertest::load(*world, R"({"objects":[
      {"name":"Other","position":[0,0,-10],"components":[{"type":"Camera"}]},
      {"name":"Off","tag":"MainCamera","components":[{"type":"Camera","enabled":false}]},
      {"name":"Main","tag":"MainCamera","position":[1,1,-10],"components":[{"type":"Camera","size":3}]}]})");
  td::Camera* cam = td::Camera::main(*world);
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->object().name(), "Main");
  cam->object().setActive(false);
  EXPECT_EQ(td::Camera::main(*world), nullptr);
  world->find("Off")->getComponent<td::Camera>()->setEnabled(true);
  ASSERT_NE(td::Camera::main(*world), nullptr);
  EXPECT_EQ(td::Camera::main(*world)->object().name(), "Off");
}

TEST(Camera, ATurnedCameraTurnsTheView) {
  auto world = rendertest::makeWorld();
  rendertest::load(*world, R"({"objects":[{"name":"Cam","tag":"MainCamera","position":[0,0,-10],"rotation":90,
      "components":[{"type":"Camera","size":5}]}]})");
  td::Camera* cam = td::Camera::main(*world);
  // Turned a quarter counter-clockwise, the view's right is the world's up.
  const Vec3 right = cam->viewportToWorldPoint({1, 0.5f, 10});
  EXPECT_NEAR(right.x, 0, 1e-4f);
  EXPECT_NEAR(right.y, 5 * 1920.0f / 1080.0f, 1e-3f);
  const Vec3 back = cam->worldToViewportPoint(right);
  EXPECT_NEAR(back.x, 1, 1e-5f);
  EXPECT_NEAR(back.y, 0.5f, 1e-5f);
  // Turned on (its parent's turn counts too), the view follows at once, both ways.
  cam->transform().setAngleZ(180);
  // At 180 degrees the view's right edge lies at world x = -8.89, and world (0, 5) falls on the
  // bottom edge, viewport y = 0.
  EXPECT_NEAR(cam->viewportToWorldPoint({1, 0.5f, 10}).x, -5 * 1920.0f / 1080.0f, 1e-3f);
  EXPECT_NEAR(cam->worldToViewportPoint({0, 5, 0}).y, 0, 1e-5f);
  td::Object& rig = world->createObject("Rig");
  rig.transform().setAngleZ(-90);
  cam->object().setParent(&rig);
  // Clearing the local rotation leaves just the parent's -90 degrees, so the view's right is the
  // world's down and world (5, 0) lies on the top edge.
  cam->transform().setLocalRotation({});
  EXPECT_NEAR(cam->viewportToWorldPoint({1, 0.5f, 10}).y, -5 * 1920.0f / 1080.0f, 1e-3f);
  EXPECT_NEAR(cam->worldToViewportPoint({5, 0, 0}).y, 1, 1e-5f);
}

}  // namespace
