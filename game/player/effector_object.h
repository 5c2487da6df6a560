// Effector_Object: the cursor that follows the pointer and drags the character's torso toward itself.
// It binds to each spawned character, keeps the joints unbreakable while it pulls, sets the bodies'
// gravity scale, records where the character died, and owns the car and bubble buttons.
#pragma once

#include <array>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "platform/core/template.h"

namespace td {
class Rigidbody2D;
class Slider;
class Text;
class Button;
}  // namespace td
class JointBreak;

class Effector_Object : public td::Behaviour {
  TD_COMPONENT(Effector_Object)
 public:
  /// Limb controllers kept: those of the character's children 2 to 6.
  static constexpr int kLimbSlots = 5;
  /// The time-out bar must hold more than this for a pull.
  static constexpr float kPullThreshold = 1.0f;
  /// A vehicle is placed this far left of the torso, at this height.
  static constexpr float kCarOffsetX = -10.0f;
  static constexpr float kCarY = 1.0f;
  /// Where the level is solid at that height, the vehicle goes up in these steps until three circles of
  /// this radius along its length (its wheels and its middle) are clear, at most this far.
  static constexpr float kCarLiftStep = 0.25f;
  static constexpr float kCarClearance = 0.6f;
  static constexpr float kCarHalfSpan = 0.65f;
  static constexpr float kCarMaxLift = 30.0f;
  /// Pull speed factor by character index.
  static constexpr std::array<float, 12> kMoveDampByPlayer = {3.0f,  3.2f,  3.35f, 3.45f, 3.55f, 3.65f,
                                                              3.75f, 3.88f, 4.0f,  4.15f, 4.25f, 4.27f};

  /// The torso object; its position starts the cursor line and places the car.
  td::Handle<td::Object> Player;
  /// One slot per child of the character, by child index.
  std::vector<td::Handle<td::Rigidbody2D>> rb;
  float _moveDamp = 20;
  td::Handle<td::Rigidbody2D> _playerRB;
  /// The neck's limb controller.
  td::Handle<JointBreak> _Jb;
  std::array<td::Handle<JointBreak>, kLimbSlots> _allJb;
  /// The bubble object, first child of the torso.
  td::Handle<td::Object> _bubble;
  /// A bubble was requested; the next physics step raises it.
  bool BubbleButtonPressed = false;
  /// One vehicle template per vehicle index.
  std::vector<td::TemplateRef> _carPrefab;
  td::Handle<td::Object> _carSlider;
  /// The cursor time-out bar.
  td::Handle<td::Slider> _slider;
  /// Number of `_allJb` slots filled so far; the level controller resets it before each bind.
  int y = 0;
  bool _dead = false;
  int CarPrefabIndex = 0;
  std::array<td::Handle<td::Text>, 2> _bubbleText;
  std::array<td::Handle<td::Text>, 2> _carText;
  /// The car button may spawn a car; false while a car's timer runs.
  bool InstantiateCarNow = true;
  /// The torso's world x in the first frame of the death.
  float posXafterDead = 0;
  bool KilledOnce = false;
  td::Handle<td::Button> _bubbleButton;
  td::Handle<td::Button> _carButton;

  /// Binds to a freshly spawned character: its bodies, its limb controllers, its torso and bubble.
  void AfterWatchingContinueAd(td::Object* PlayerHolder);
  /// Requests a bubble; `AfterWatchAd` grants it without spending one.
  void BubbleButton(bool AfterWatchAd);
  void CarButton();
  void CarPowerUpDisable();
  void AfterBubbleDisabled();
  void MakeBubbleInteractable();

  void BreakForceToInfinity();
  void BreakForceToNormal();
  void GravityZero();
  void GravityOne();

  void onStarted() override;
  void onPhysicsStep() override;
  void onFrame() override;
  void onDisabled() override;

 private:
  void Sticky();
  void Movement();
  void BubblePowerUp();
  void WaitForBubbleForToDescrese();
  td::Routine CarPoweUpSliderwaitTimer();
  void setGravity(float scale);
  /// The lowest height from kCarY up at which a vehicle on `layer` stands clear of the level at x.
  float clearCarHeight(float x, int layer);
  void showCounts();
};
