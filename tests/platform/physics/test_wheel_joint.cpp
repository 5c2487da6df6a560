// Wheel joints: a chassis on two sprung wheels rests on its springs (softer springs sag more), rolls
// when its wheels are driven, leaves and rejoins the simulation with its component, and a wheel without
// a chassis is reported.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "physics_fixture.h"
#include "platform/physics/wheel_joint_2d.h"

using namespace phystest;

namespace {

// A 2 kg chassis 0.6 above the centres of two 0.3-radius wheels, the wheels 0.2 above a floor at 0.
nlohmann::json cart(float frequency) {
  const auto wheel = [&](const char* name, float x) {
    return nlohmann::json{{"name", name},
                          {"position", {x, 0.5}},
                          {"components",
                           {{{"type", "Rigidbody2D"}, {"mass", 0.3}},
                            {{"type", "CircleCollider2D"}, {"radius", 0.3}, {"friction", 1}},
                            {{"type", "WheelJoint2D"},
                             {"connectedBody", "Chassis"},
                             {"frequency", frequency},
                             {"dampingRatio", 0.7}}}}};
  };
  return {
      {"objects",
       {{{"name", "Floor"},
         {"components", {{{"type", "EdgeCollider2D"}, {"points", {{-50, 0}, {50, 0}}}, {"friction", 1}}}}},
        {{"name", "Chassis"},
         {"position", {0, 1.1}},
         {"components",
          {{{"type", "Rigidbody2D"}, {"mass", 2}}, {{"type", "BoxCollider2D"}, {"size", {2, 0.3}}}}}},
        wheel("Front", 0.8f),
        wheel("Back", -0.8f)}}};
}

struct Cart {
  explicit Cart(float frequency) {
    sim.world.loadSceneFromJson(cart(frequency), "cart", 0);
    sim.steps(1);
  }
  td::Object& o(const char* name) { return *sim.world.find(name); }
  Sim sim;
};

}  // namespace

TEST(WheelJoints, HoldTheChassisOnItsSpringsAndSofterSpringsSagMore) {
  Cart stiff(8), soft(3);
  stiff.sim.steps(150);
  soft.sim.steps(150);
  for (Cart* c : {&stiff, &soft}) {
    EXPECT_NEAR(pos(c->o("Front")).y, 0.3f, 0.02f) << "the wheels stand on the floor";
    EXPECT_GT(pos(c->o("Chassis")).y, 0.6f) << "the chassis sank onto its wheels";
    EXPECT_TRUE(c->o("Front").getComponent<td::WheelJoint2D>()->isSimulated());
  }
  const float sagStiff = 0.6f - (pos(stiff.o("Chassis")).y - pos(stiff.o("Front")).y);
  const float sagSoft = 0.6f - (pos(soft.o("Chassis")).y - pos(soft.o("Front")).y);
  EXPECT_GT(sagStiff, 0.0f);
  EXPECT_GT(sagSoft, 2 * sagStiff) << sagSoft << " against " << sagStiff;
  // The suspension travels along the axis; the wheel keeps its place along the chassis.
  EXPECT_NEAR(pos(stiff.o("Front")).x - pos(stiff.o("Chassis")).x, 0.8f, 0.02f);
}

TEST(WheelJoints, DrivenWheelsRollTheCartAndFreeWheelsLetItFall) {
  Cart c(5);
  c.sim.steps(50);
  const float start = pos(c.o("Chassis")).x;
  for (int i = 0; i < 100; ++i) {
    body(c.o("Front")).addTorque(-1.5f);  // clockwise: rolls toward +x
    body(c.o("Back")).addTorque(-1.5f);
    c.sim.steps(1);
  }
  EXPECT_GT(pos(c.o("Chassis")).x, start + 1.0f);
  EXPECT_NEAR(pos(c.o("Front")).x - pos(c.o("Chassis")).x, 0.8f, 0.05f) << "the wheel came loose";

  // Switched off, the joint leaves the simulation; switched on, it holds again from where things are.
  auto* joint = c.o("Front").getComponent<td::WheelJoint2D>();
  joint->setEnabled(false);
  EXPECT_FALSE(joint->isSimulated());
  joint->setEnabled(true);
  c.sim.steps(1);
  EXPECT_TRUE(joint->isSimulated());
}

TEST(WheelJoints, AWheelWithoutAChassisIsReportedOnce) {
  Sim sim;
  sim.world.loadSceneFromJson(nlohmann::json::parse(R"({"objects": [
      {"name": "Loose", "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D"},
                                       {"type": "WheelJoint2D"}]}]})"),
                              "loose", 0);
  sim.steps(3);
  int reports = 0;
  for (const auto& line : sim.world.log().lines())
    reports += line == "physics: WheelJoint2D on 'Loose' needs a connected body; it holds nothing";
  EXPECT_EQ(reports, 1);
}
