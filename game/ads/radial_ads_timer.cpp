#include "game/ads/radial_ads_timer.h"

#include "game/level_flow/game_manager.h"
#include "platform/core/world.h"
#include "platform/ui/image.h"

void RadialAdsTimer::reflect(td::Reflect<RadialAdsTimer>&) {}
TD_DEFINE_COMPONENT(RadialAdsTimer)

void RadialAdsTimer::onCreated() {
  _image = object().getComponent<td::Image>();
}

void RadialAdsTimer::onStarted() {
  _gameManager = world().findObjectOfType<GameManager>();
  if (!_gameManager)
    world().log().write("RadialAdsTimer: no GameManager in the scene, the countdown stays still");
}

void RadialAdsTimer::onEnabled() {
  if (_image) _image->setFillAmount(1);
  reloading_ = false;
}

void RadialAdsTimer::onPhysicsStep() {
  if (!_image || !_gameManager || reloading_) return;
  _image->setFillAmount(_image->fillAmount() -
                        kDrainPerSecond * static_cast<float>(world().time().stepLength));
  if (_image->fillAmount() > 0) return;
  // The load takes effect at the end of the frame; later steps of this frame must not ask again.
  reloading_ = true;
  _gameManager->MainMenu(false);
}
