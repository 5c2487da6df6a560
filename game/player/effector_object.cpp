/*
 * Each physics step drives the torso toward this object and then moves this object to the pointer;
 * each frame settles gravity and break force from the kill flag, the bubble and the pull.
 * AfterWatchingContinueAd has to bind a character first, since the gravity and joint methods only
 * walk the handles it stores in rb and _allJb. A bubble request waits in a flag for the next
 * physics step, while a car is spawned at once and a routine times the button's return. The counts
 * live in PersistanceManager's carData, the kill flag and the car's stay time in GameSession.
 */
#include "game/player/effector_object.h"

#include <string>

#include "game/persistence/behaviours/persistance_manager.h"
#include "game/player/joint_break.h"
#include "game/player/pull.h"
#include "game/session/game_session.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/circle_collider_2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

void Effector_Object::reflect(td::Reflect<Effector_Object>& r) {
  r.field("_moveDamp", &Effector_Object::_moveDamp)
      .field("_carPrefab", &Effector_Object::_carPrefab)
      .field("_carSlider", &Effector_Object::_carSlider)
      .field("_slider", &Effector_Object::_slider)
      .field("_bubbleText", &Effector_Object::_bubbleText)
      .field("_carText", &Effector_Object::_carText)
      .field("_bubbleButton", &Effector_Object::_bubbleButton)
      .field("_carButton", &Effector_Object::_carButton)
      .op("AfterWatchingContinueAd", &Effector_Object::AfterWatchingContinueAd)
      .op("BubbleButton", &Effector_Object::BubbleButton)
      .op("CarButton", &Effector_Object::CarButton)
      .op("CarPowerUpDisable", &Effector_Object::CarPowerUpDisable)
      .op("AfterBubbleDisabled", &Effector_Object::AfterBubbleDisabled)
      .op("MakeBubbleInteractable", &Effector_Object::MakeBubbleInteractable);
}
TD_DEFINE_COMPONENT(Effector_Object)

namespace {

// The pointer leads into the manager's own carData, so the decrements in BubbleButton and
// CarButton change the shared counts directly. It is null when there is no manager, which each
// caller tests.
CarIndexData* gameState(td::World& w) {
  PersistanceManager* pm = PersistanceManager::Instance(w);
  return pm ? &pm->carData : nullptr;
}

}  // namespace

void Effector_Object::AfterWatchingContinueAd(td::Object* PlayerHolder) {
  if (!PlayerHolder) return;
  rb.assign(PlayerHolder->childCount(), {});
  _allJb = {};
  for (size_t i = 0; i < PlayerHolder->childCount(); ++i) {
    td::Object* part = PlayerHolder->child(i);
    rb[i] = part->getComponent<td::Rigidbody2D>();
    if (part->name() == "Neck") _Jb = part->getComponent<JointBreak>();
    if (part->name() == "Torso") {
      _playerRB = rb[i];
      Player = part;
      _bubble = part->child(0);
    }
    // Only five limbs are driven; parts past them keep their own break force.
    if (i >= 2 && y >= 0 && y < kLimbSlots) {
      // With y at 0 on entry, children 2 to 6 land in slots 0 to 4. The method does not reset y,
      // so a bind entered with y at 5 would leave the freshly cleared array empty.
      _allJb[static_cast<size_t>(y)] = part->getComponent<JointBreak>();
      ++y;
    }
  }
  KilledOnce = false;
  _dead = false;
  BreakForceToNormal();
}

void Effector_Object::onStarted() {
  if (auto* circle = getComponent<td::CircleCollider2D>()) {
    circle->setEnabled(true);
    circle->isTrigger = true;
  }
  showCounts();
  const CarIndexData* data = gameState(world());
  if (_carButton) _carButton->interactable = data && data->HowManyCarsLeft > 0;
  if (_bubbleButton) _bubbleButton->interactable = data && data->HowManyBubblesLeft > 0;
  GravityOne();
  if (data) {
    CarPrefabIndex = data->CarIndex;
    if (data->PlayerIndex >= 0 && data->PlayerIndex < static_cast<int>(kMoveDampByPlayer.size()))
      _moveDamp = kMoveDampByPlayer[static_cast<size_t>(data->PlayerIndex)];
  }
}

void Effector_Object::showCounts() {
  const CarIndexData* data = gameState(world());
  if (!data) return;
  for (auto& t : _carText)
    if (t) t->setText(std::to_string(data->HowManyCarsLeft));
  for (auto& t : _bubbleText)
    if (t) t->setText(std::to_string(data->HowManyBubblesLeft));
}

void Effector_Object::onPhysicsStep() {
  if (_slider && _slider->value() > kPullThreshold) {
    // Runs before Movement, so the pull aims at where the cursor stood after the previous step.
    if (!_dead) Sticky();
    GravityOne();
  }
  Movement();
  if (BubbleButtonPressed) {
    if (_bubbleButton) _bubbleButton->interactable = false;
    BubblePowerUp();
    BubbleButtonPressed = false;
  }
}

void Effector_Object::Movement() {
  if (!isPulling(world())) return;
  td::Camera* cam = td::Camera::main(world());
  if (!cam) return;
  const td::Vec2 screen = world().service<td::Input>().pointerPosition();
  // The depth passed is the camera's distance from the z = 0 plane: a camera at z = -10 passes 10,
  // and the point lands on the level's plane.
  const td::Vec3 at = cam->screenToWorldPoint({screen.x, screen.y, -cam->transform().position().z});
  transform().setPosition({at.x, at.y, 0});
}

void Effector_Object::Sticky() {
  if (!isPulling(world())) return;
  BreakForceToInfinity();
  GravityZero();
  if (!_playerRB || !Player) return;
  const td::Vec2 d = (transform().position() - Player->transform().position()).xy().normalized();
  const float step = static_cast<float>(world().time().stepLength);
  // The velocity is replaced, not added to, and does not grow with distance. With a 0.02 s step
  // and a factor of 3 the speed is 0.02 * 100 * 3 = 6.
  _playerRB->setVelocity(d * (step * 100.0f * _moveDamp));
}

void Effector_Object::onFrame() {
  if (_Jb && _Jb->isBroken) GravityOne();
  if (GameSession::of(world()).KillPlayer) {
    _dead = true;
    // KilledOnce keeps the x of the first dead frame while the body goes on moving; the next bind
    // clears it.
    if (!KilledOnce && Player) {
      posXafterDead = Player->transform().position().x;
      KilledOnce = true;
    }
  }
  if (_dead) setGravity(2);
  // During a pull with no bubble neither branch runs, so the unbreakable force set by Sticky is
  // not undone here.
  if (_bubble && _bubble->activeInHierarchy())
    BreakForceToInfinity();
  else if (!isPulling(world()))
    BreakForceToNormal();
}

void Effector_Object::onDisabled() {
  // At the goal: the character floats and cannot break.
  setGravity(0);
  BreakForceToInfinity();
}

void Effector_Object::BreakForceToInfinity() {
  for (auto& jb : _allJb)
    if (jb) jb->ChangeForceToInfinity();
}

void Effector_Object::BreakForceToNormal() {
  for (auto& jb : _allJb)
    if (jb) jb->ChangeForceBackToNormal();
}

void Effector_Object::WaitForBubbleForToDescrese() {
  BreakForceToNormal();
}

void Effector_Object::CarPowerUpDisable() {
  // A vehicle leaving during a bubble must not make the joints breakable inside it.
  if (_bubble && _bubble->activeInHierarchy())
    BreakForceToInfinity();
  else
    BreakForceToNormal();
}

// The bubble calls this while its object is still active. A test for an active bubble, as in
// CarPowerUpDisable, would therefore keep the joints unbreakable, so the normal force is restored
// without one.
void Effector_Object::AfterBubbleDisabled() {
  WaitForBubbleForToDescrese();
}

void Effector_Object::GravityZero() {
  setGravity(0);
}

void Effector_Object::GravityOne() {
  setGravity(1);
}

void Effector_Object::setGravity(float scale) {
  for (auto& body : rb)
    if (body) body->gravityScale = scale;
}

void Effector_Object::BubbleButton(bool AfterWatchAd) {
  CarIndexData* data = gameState(world());
  // A plain press while the bubble is up, or with none left, does nothing. From a count of 3 a
  // plain press leaves 2, and a grant with AfterWatchAd leaves 3.
  if (data && data->HowManyBubblesLeft > 0 && !(_bubble && _bubble->activeSelf())) {
    BubbleButtonPressed = true;
    if (!AfterWatchAd) --data->HowManyBubblesLeft;
    showCounts();
    BreakForceToInfinity();
  }
  // A revive always grants one bubble, whatever the count.
  if (AfterWatchAd) {
    BubbleButtonPressed = true;
    BreakForceToInfinity();
  }
}

// The button was switched off just before this call. The invoke brings it back after the carData
// duration, the same value the bubble copies when it is created; without carData nothing is
// scheduled.
void Effector_Object::BubblePowerUp() {
  BreakForceToInfinity();
  GravityZero();
  if (_bubble) _bubble->setActive(true);
  if (const CarIndexData* data = gameState(world()))
    invoke(&Effector_Object::MakeBubbleInteractable, data->BubbleSliderUpgradeValue);
}

void Effector_Object::MakeBubbleInteractable() {
  const CarIndexData* data = gameState(world());
  if (_bubbleButton) _bubbleButton->interactable = data && data->HowManyBubblesLeft > 0;
}

void Effector_Object::CarButton() {
  CarIndexData* data = gameState(world());
  if (!data || data->HowManyCarsLeft <= 0 || !InstantiateCarNow) return;
  const bool known = CarPrefabIndex >= 0 && static_cast<size_t>(CarPrefabIndex) < _carPrefab.size() &&
                     _carPrefab[static_cast<size_t>(CarPrefabIndex)];
  if (!known) {
    // A saved vehicle index may point past the vehicles this build has.
    world().log().write("Effector_Object: no vehicle template at CarPrefabIndex " +
                        std::to_string(CarPrefabIndex) + ", no car spent");
    return;
  }
  if (!Player) return;
  const td::Vec3 torso = Player->transform().position();
  const td::Template& car = *_carPrefab[static_cast<size_t>(CarPrefabIndex)];
  const float x = torso.x + kCarOffsetX;
  // Must come before the timer routine, because the new car's onCreated writes the stay time that
  // the routine reads. A torso at x = 4 puts the car at x = -6.
  world().instantiate(car, {x, clearCarHeight(x, car.root().layer()), 0});
  if (_carSlider) _carSlider->setActive(true);
  if (_carButton) _carButton->interactable = false;
  --data->HowManyCarsLeft;
  showCounts();
  startRoutine(CarPoweUpSliderwaitTimer());
  InstantiateCarNow = false;
}

float Effector_Object::clearCarHeight(float x, int layer) {
  // A vehicle made inside the ground would be thrown out of it.
  auto* physics = world().findService<td::PhysicsWorld>();
  if (!physics) return kCarY;
  td::LayerMask solid = td::LayerMask::none();
  // Gathers the layers that collide with the vehicle's own, so things it would pass through do not
  // lift it.
  for (int l = 0; l < td::kLayerCount; ++l)
    if (physics->settings().collides(layer, l)) solid.bits |= td::LayerMask::only(l).bits;
  const auto blocked = [&](float height) {
    for (const float dx : {-kCarHalfSpan, 0.0f, kCarHalfSpan})
      if (!physics->overlapCircle({x + dx, height}, kCarClearance, solid, false).empty()) return true;
    return false;
  };
  // Tries 1, 1.25, 1.5 and so on: if the first two are blocked and 1.5 is clear, the result is
  // 1.5. If nothing is clear, the loop stops at 31 and returns that height untested.
  float height = kCarY;
  while (height < kCarY + kCarMaxLift && blocked(height)) height += kCarLiftStep;
  return height;
}

td::Routine Effector_Object::CarPoweUpSliderwaitTimer() {
  // The car just created has set its stay time.
  const double stay = GameSession::of(world())._howLongItWillStay;
  // Covers only the car's arriving phase, so the button can come back while CarScript is still
  // driving the old car away.
  co_await td::WaitSeconds{stay};
  if (_carSlider) _carSlider->setActive(false);
  InstantiateCarNow = true;
  const CarIndexData* data = gameState(world());
  if (_carButton) _carButton->interactable = data && data->HowManyCarsLeft > 0;
}
