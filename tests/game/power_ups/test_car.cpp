// Vehicles in level 1: the stay time and its bar, the drive toward the character and back, the
// time-out animation and the removal, the break force restored when a vehicle goes (but not inside a
// bubble), two vehicles at once, and a cactus smashed on the way.
#include <gtest/gtest.h>

#include "game/power_ups/car_script.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/animator.h"
#include "power_ups_level.h"

namespace {

using powerups::kCarBar;

// Calls vehicles in a running level and compares what they do with marks on the game clock. A test
// picks a vehicle through the constructor, presses the button with call(), which stamps the time,
// then steps with until() to marks counted from that stamp. Each call() stamps anew, even a
// refused one, so marks count from the latest press. The checks read the vehicle's script, the
// session, the bar and the cursor, which have to change together.
struct CarLevel : powerups::Level {
  explicit CarLevel(int index = 0, int cars = 3) {
    data().CarIndex = index;
    data().HowManyCarsLeft = cars;
    cursor().CarPrefabIndex = index;
  }
  /// Calls a vehicle with the car button and notes the time.
  td::Object* call() {
    const size_t before = cars().size();
    cursor().CarButton();
    calledAt = w->time().time;
    auto now = cars();
    // A refused press adds nothing and gives null; otherwise this counts on the search listing the
    // newest vehicle last.
    return now.size() > before ? &now.back()->object() : nullptr;
  }
  std::vector<CarScript*> cars() { return w->findObjectsOfType<CarScript>(); }
  // Stops on the first frame at or past the mark; the 1e-9 keeps rounding in the clock from
  // costing an extra frame.
  void until(double seconds) {
    while (w->time().time - calledAt < seconds - 1e-9) w.frames(1);
  }
  double calledAt = 0;
};

// Checks just before and just after bracket each change: turning back at 4 s, the time-out
// animation at 10 s, removal near 11.1 s.
TEST(Car, StaysTurnsBackAnimatesAndGoesOnItsClock) {
  CarLevel L(0);
  const float torsoX = L.torso().transform().position().x;
  td::Object* car = L.call();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->name(), "Car_0");
  EXPECT_NEAR(car->transform().position().x, torsoX - 10, 0.01f);
  EXPECT_GT(car->transform().position().y, 4.5f + 0.6f) << "made inside the ground, whose top is at 4.5";
  auto& script = *car->getComponent<CarScript>();
  EXPECT_FLOAT_EQ(script._time, 4);
  EXPECT_FLOAT_EQ(L.w.session()._howLongItWillStay, 4);
  EXPECT_TRUE(L.w.session()._isCarEnabled);
  EXPECT_TRUE(L.w.obj(kCarBar).activeSelf());
  EXPECT_FLOAT_EQ(L.bar(kCarBar).maxValue(), 4);
  EXPECT_EQ(L.data().HowManyCarsLeft, 2);

  const float startX = script.carRigidBody->object().transform().position().x;
  L.until(3.9);
  EXPECT_EQ(script.movement, CarScript::kArriving);
  EXPECT_GT(script.carRigidBody->object().transform().position().x, startX + 2) << "it did not drive in";
  EXPECT_LT(L.bar(kCarBar).value(), 0.2f);
  L.until(4.05);
  EXPECT_EQ(script.movement, CarScript::kLeaving);
  EXPECT_FALSE(L.w.session()._isCarEnabled);
  EXPECT_FALSE(L.w->find(kCarBar)) << "the bar stays after the stay time";
  EXPECT_TRUE(L.cursor().InstantiateCarNow);
  L.until(9.95);
  EXPECT_EQ(script._anim->currentState(), "Drive");
  L.until(10.05);
  EXPECT_EQ(script._anim->currentState(), "Timeout");
  L.until(11.05);
  // Looked up by name from here on, because `car` and `script` refer to an object about to be
  // destroyed.
  EXPECT_NE(L.w->find("Car_0"), nullptr);
  L.until(11.15);
  EXPECT_EQ(L.w->find("Car_0"), nullptr);
  EXPECT_FALSE(L.w.session().KillPlayer);
}

TEST(Car, GoingAwayRestoresTheBreakForceButNotInsideABubble) {
  {
    CarLevel L(0);
    L.w.holdAt(L.torso().transform().position().xy() + td::Vec2{0, 3});
    L.w.frames(5);
    ASSERT_TRUE(L.limbsUnbreakable());
    // No frame may run before the next check: the finger is still down, and one pulling step would
    // make the joints unbreakable again.
    L.w->destroy(L.call());
    EXPECT_TRUE(L.limbsBreakable()) << "the vehicle left the joints unbreakable while pulling";
    L.w.frames(1);
    EXPECT_TRUE(L.limbsUnbreakable()) << "the next pulling step did not make them unbreakable";
  }
  {
    CarLevel L(0);
    L.data().HowManyBubblesLeft = 1;
    td::Object* car = L.call();
    L.cursor().BubbleButton(false);
    L.w.frames(2);
    ASSERT_TRUE(L.bubble().activeSelf());
    L.w->destroy(car);
    EXPECT_TRUE(L.limbsUnbreakable()) << "a vehicle going made the joints breakable inside the bubble";
  }
}

TEST(Car, ASecondVehicleComesOnceTheFirstLeavesAndSetsTheStayTime) {
  CarLevel L(0);
  td::Object* first = L.call();
  L.w.seconds(1);
  EXPECT_EQ(L.call(), nullptr) << "a second vehicle while the first is out";
  L.cursor().CarPrefabIndex = 7;
  // Counted from the refused press at 1 s, so about 5.1 s after the first call, when that vehicle
  // has turned back.
  L.until(4.1);
  td::Object* second = L.call();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->name(), "Car_7");
  EXPECT_EQ(L.cars().size(), 2u);
  EXPECT_EQ(L.w.session()._howLongItWillStay, second->getComponent<CarScript>()->_time);
  EXPECT_FLOAT_EQ(L.bar(kCarBar).maxValue(), second->getComponent<CarScript>()->_time);
  EXPECT_TRUE(L.w.session()._isCarEnabled);
  EXPECT_EQ(first->getComponent<CarScript>()->movement, CarScript::kLeaving);
  // 3 at the start less two vehicles; the refused press cost nothing.
  EXPECT_EQ(L.data().HowManyCarsLeft, 1);
}

TEST(Car, VehiclesStayLongerAndPushHarderWithTheirIndex) {
  CarLevel L(0);
  float lastTime = 0, lastSpeed = 0;
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    // Made straight from the prefab and destroyed before a frame runs, so neither the stay clock
    // nor the one-vehicle-at-a-time rule comes into play.
    td::Object* car = L.w->instantiate(*L.cursor()._carPrefab[static_cast<size_t>(k)], {0, 30, 0});
    auto& s = *car->getComponent<CarScript>();
    EXPECT_EQ(car->name(), "Car_" + std::to_string(k));
    EXPECT_EQ(car->tag(), "car");
    EXPECT_GT(s._time, lastTime);
    EXPECT_GT(s.speed, lastSpeed);
    lastTime = s._time;
    lastSpeed = s.speed;
    L.w->destroy(car);
  }
}

TEST(Car, SmashesACactusInItsWayAndDrivesThroughTheCharacter) {
  CarLevel L(3);
  const float torsoX = L.torso().transform().position().x;
  td::Object* cactus = L.w->instantiate(L.w->loadTemplate("cactus_0"), {torsoX - 5, 5.15f, 0});
  // The handle turns false once the cactus is destroyed, where the raw pointer would dangle.
  td::Handle<td::Object> kept(cactus);
  L.w.frames(2);
  ASSERT_NE(L.call(), nullptr);
  L.until(5);
  EXPECT_FALSE(kept) << "the cactus stood in the way";
  EXPECT_FALSE(L.w.session().KillPlayer) << "the vehicle killed the character";
  L.until(16);
  EXPECT_EQ(L.w->find("Car_3"), nullptr);
}

TEST(Car, UnloadingTheLevelWithAVehicleAndABubbleOutLeavesNoTrouble) {
  CarLevel L(3);
  L.data().HowManyBubblesLeft = 1;
  ASSERT_NE(L.call(), nullptr);
  L.cursor().BubbleButton(false);
  L.w.seconds(1);
  ASSERT_TRUE(L.bubble().activeSelf());
  // The session belongs to the world and outlasts the level, so the bubble flag has to be cleared
  // as the old scene goes.
  L.w->loadScene("Level 2");
  L.w.frames(3);
  EXPECT_FALSE(L.w->failed()) << L.w->failure();
  EXPECT_FALSE(L.w.session().isBubbleEnabled);
  EXPECT_NE(L.w->find("Effector"), nullptr);
  EXPECT_EQ(L.w->find("Car_3"), nullptr);
}

}  // namespace
