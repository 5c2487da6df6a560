/*
 * Runs a gauge that falls while isPulling holds and climbs otherwise. Its two rates come from a
 * table keyed by the upgrade value. At the start the component looks up its animator and slider,
 * fills the bar and applies the saved tier; each frame then moves the value first and derives the
 * fill colour and the animator flag from the result.
 */
#include "game/player/cursor_time_out_slider.h"

#include <array>

#include "game/persistence/behaviours/persistance_manager.h"
#include "game/player/pull.h"
#include "platform/core/world.h"
#include "platform/render/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace {

// One row per upgrade value. Tier 14 drains 0.7 per second and refills 0.7 + 1.4 = 2.1.
struct UpgradeTier {
  int value;
  float drain;
  float fill;
};
// Refill per second is drain + fill; the top tier never drains.
constexpr std::array<UpgradeTier, 7> kTiers = {{{8, 1.0f, 0.0f},
                                                {10, 0.9f, 0.5f},
                                                {12, 0.8f, 1.0f},
                                                {14, 0.7f, 1.4f},
                                                {16, 0.6f, 1.9f},
                                                {18, 0.5f, 2.2f},
                                                {20, 0.0f, 2.5f}}};

}  // namespace

void cursorTimeOutSlider::reflect(td::Reflect<cursorTimeOutSlider>& r) {
  r.field("HowMuchSubtraction", &cursorTimeOutSlider::HowMuchSubtraction)
      .field("fillSpeed", &cursorTimeOutSlider::fillSpeed);
}
TD_DEFINE_COMPONENT(cursorTimeOutSlider)

bool cursorTimeOutSlider::ApplyUpgrade(int cursorSliderUpgradeValue) {
  // Needs an exact match: 9 falls between two rows, so both rates stay as they were and the result
  // is false.
  for (const UpgradeTier& t : kTiers) {
    if (t.value != cursorSliderUpgradeValue) continue;
    HowMuchSubtraction = t.drain;
    fillSpeed = t.fill;
    return true;
  }
  return false;
}

void cursorTimeOutSlider::onStarted() {
  _anim = getComponent<td::Animator>();
  _slider = getComponent<td::Slider>();
  if (td::Slider* s = _slider.get()) {
    // The normal colour must be taken before the first frame step, which may paint the fill red
    // and later restores this one.
    if (const td::Image* fill = s->fillImage()) _previousCol = fill->color();
    s->setValue(s->maxValue());
  }
  if (const PersistanceManager* pm = PersistanceManager::Instance(world()))
    ApplyUpgrade(pm->carData.CursorSliderUpgradeValue);
}

void cursorTimeOutSlider::onFrame() {
  td::Slider* s = _slider.get();
  if (!s) return;
  const float t = static_cast<float>(world().time().deltaTime);
  if (isPulling(world()))
    s->setValue(s->value() - HowMuchSubtraction * t);
  else
    s->setValue(s->value() + (HowMuchSubtraction + fillSpeed) * t);

  // Read again after the change, so colour and flag match the slider's current value. Both limits
  // are strict: 1.2 sets only the flag, 0.9 also turns the fill red, and exactly 1.0 does not.
  const float v = s->value();
  if (td::Image* fill = s->fillImage()) fill->setColor(v < kRedBelow ? td::Color::red() : _previousCol);
  if (td::Animator* anim = _anim.get()) anim->SetBool("timeout", v < kWarnBelow);
}
