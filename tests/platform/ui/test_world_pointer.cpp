#include <gtest/gtest.h>

#include "platform/physics/register.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_service.h"
#include "ui_fixture.h"

namespace {

using uitest::Probe;

// A 2 x 2 box at the centre of the view (216 px on screen), a panel over the screen's left quarter.
class WorldPointer : public ::testing::Test {
 protected:
  void SetUp() override {
    world = uitest::makeWorld();
    td::registerPhysicsTypes(world->types());
    world->types().add<Probe>();
    rendertest::load(*world, R"({"objects":[
        {"name":"Cam","tag":"MainCamera","position":[0,0,-10],"components":[{"type":"Camera","size":5}]},
        {"name":"Entrance","components":[{"type":"BoxCollider2D","size":[2,2]},{"type":"Probe"}]},
        {"name":"Near","position":[-4.5,0,-1],"components":[{"type":"BoxCollider2D","size":[1,1]},{"type":"Probe"}]},
        {"name":"Behind","position":[-4.5,0,2],"components":[{"type":"BoxCollider2D","size":[1,1]},{"type":"Probe"}]},
        {"name":"Ui","components":[{"type":"Canvas"}],"children":[
          {"name":"Panel","components":[{"type":"RectLayout","anchorMin":[0,0],"anchorMax":[0.25,1],"sizeDelta":[0,0]},
            {"type":"Image"}]}]}]})");
    world->frame(0.02);  // the colliders join the simulation
    entrance = world->find("Entrance")->getComponent<Probe>();
  }
  std::unique_ptr<td::World> world;
  Probe* entrance = nullptr;
};

TEST_F(WorldPointer, PressedReleasedOverAndLeftAsThePointerMoves) {
  uitest::press(*world, {960, 540});
  uitest::release(*world);
  EXPECT_EQ(entrance->log, (std::vector<std::string>{"pressed", "released"}));
  entrance->log.clear();
  uitest::press(*world, {1000, 500});
  uitest::move(*world, {1300, 540});  // 340 px right: off the box
  uitest::release(*world);
  EXPECT_EQ(entrance->log, (std::vector<std::string>{"pressed", "left"}));
}

TEST_F(WorldPointer, TheInterfaceTakesPressesFirstAndTheNearestObjectWins) {
  // World x -4.5 is screen x 474: left of the panel's edge at 480.
  uitest::tap(*world, {474, 540});
  EXPECT_TRUE(world->find("Near")->getComponent<Probe>()->log.empty());
  world->find("Ui/Panel")->setActive(false);
  uitest::tap(*world, {474, 540});
  EXPECT_EQ(world->find("Near")->getComponent<Probe>()->log,
            (std::vector<std::string>{"pressed", "released"}));
  EXPECT_TRUE(world->find("Behind")->getComponent<Probe>()->log.empty());
}

}  // namespace

TEST(WorldPointerHearers, LeavingIsTrackedOnlyWhileAComponentHearsIt) {
  EXPECT_TRUE(Probe::staticType().hearsPointerLeft);
  EXPECT_FALSE(td::Image::staticType().hearsPointerLeft);
  auto world = uitest::makeWorld();
  td::registerPhysicsTypes(world->types());
  world->types().add<Probe>();
  rendertest::load(*world, R"({"objects":[
      {"name":"Cam","tag":"MainCamera","position":[0,0,-10],"components":[{"type":"Camera","size":5}]},
      {"name":"Box","components":[{"type":"BoxCollider2D","size":[2,2]}]}]})");
  world->service<td::UiService>();  // no canvas starts it
  world->frame(0.02);
  EXPECT_FALSE(world->anyHearsPointerLeft());
  // Pressed on the box while nothing hears; a probe that arrives there hears the pointer leave.
  uitest::press(*world, {960, 540});
  td::Object* box = world->find("Box");
  Probe& probe = box->addComponent<Probe>();
  EXPECT_TRUE(world->anyHearsPointerLeft());
  uitest::move(*world, {970, 540});
  uitest::move(*world, {1300, 540});
  EXPECT_EQ(probe.log, std::vector<std::string>{"left"});
  uitest::release(*world);
  world->destroy(&probe);
  EXPECT_FALSE(world->anyHearsPointerLeft());
  // A hidden object's probe was created and counts until it is destroyed.
  box->setActive(false);
  box->addComponent<Probe>();
  EXPECT_FALSE(world->anyHearsPointerLeft());  // not created while hidden
  box->setActive(true);
  EXPECT_TRUE(world->anyHearsPointerLeft());
  world->destroy(box);
  EXPECT_FALSE(world->anyHearsPointerLeft());
}
