// DestructableObjects: the obstacles that react to the character and the car, one class for all of
// them, the kind chosen by flags. A box breaks under the character and drops coins; a cactus kills the
// character and breaks only under the car; a rope kills and never breaks; a main-menu decoration
// bursts when pressed. Any touch of the right tag counts, however soft.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/template.h"

class DestructableObjects : public td::Behaviour {
  TD_COMPONENT(DestructableObjects)
 public:
  /// The debris that takes the object's place when it breaks.
  td::TemplateRef _BoxDestroy;
  td::TemplateRef _coinPrefab;
  int _numberOfCoinsToInstantiate = 7;
  /// How far from the object the released coins appear, in world units.
  float RandomNess = 4;
  bool isBox = false;
  bool isCactus = false;
  bool isRope = false;
  bool MainMenu = false;

  void onStarted() override;
  void onCollisionEnter(const td::Collision2D& collision) override;
  void onPointerPressed() override;

 private:
  /// The debris in the object's place, turned as the object is; scaled like it when asked.
  void leaveDebris(bool ownScale);
  void releaseCoins();
};
