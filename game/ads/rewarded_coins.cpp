/*
 * Keeps a coin advert requested and pays out when one has been watched. Starting requests an
 * advert, ShowRewardedAd shows it, and closing it requests the next, whether or not a reward was
 * earned. A failed load is only logged; the next ShowRewardedAd asks again.
 */
#include "game/ads/rewarded_coins.h"

#include "game/ads/advert_request.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "platform/ads/ad_service.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/render/animator.h"

void Rewarded_Coins::reflect(td::Reflect<Rewarded_Coins>& r) {
  r.field("kTextAnimator", &Rewarded_Coins::kTextAnimator)
      .field("_audio", &Rewarded_Coins::_audio)
      .op("RequestRewardedAd", &Rewarded_Coins::RequestRewardedAd)
      .op("ShowRewardedAd", &Rewarded_Coins::ShowRewardedAd);
}
TD_DEFINE_COMPONENT(Rewarded_Coins)

Rewarded_Coins::Rewarded_Coins(const Rewarded_Coins& o)
    : td::Behaviour(o), kTextAnimator(o.kTextAnimator), _audio(o._audio) {}

void Rewarded_Coins::onStarted() {
  RequestRewardedAd();
}

void Rewarded_Coins::RequestRewardedAd() {
  td::World& w = world();
  rewardId = w.service<td::AdService>().settings().coinUnit;
  rewardAd = requestAdvert(w, rewardId, handlersOf(*this));
}

void Rewarded_Coins::ShowRewardedAd() {
  showOrRequestAgain(rewardAd, [this] { RequestRewardedAd(); });
}

void Rewarded_Coins::HandleRewardAdLoaded() {}

void Rewarded_Coins::HandleRewardAdFailedToLoad(const std::string& message) {
  world().log().write("Ad failed to load" + message);
}

void Rewarded_Coins::HandleRewardAdOpening() {}

void Rewarded_Coins::HandleRewardAdFailedToShow(const std::string&) {}

void Rewarded_Coins::HandleUserEarnedReward() {
  if (kTextAnimator) kTextAnimator->SetTrigger("addCoins");
  // The player has watched the advert: the coins are theirs even when there is nothing to play them on.
  if (_audio) startRoutine(CoinSounds());
  // Without a PersistanceManager no coins are added, though the label and the sounds still play.
  if (auto* pm = PersistanceManager::Instance(world())) pm->carData.coins += kReward;
}

td::Routine Rewarded_Coins::CoinSounds() {
  for (int i = 0; i < kSounds; ++i) {
    // The wait comes before each sound, so the 15 sounds take at least 15 * 0.02 = 0.3 seconds.
    co_await td::WaitSeconds{kSoundGap};
    // The audio source may have gone during the wait, so the handle is tested again before use.
    if (!_audio) co_return;
    _audio->setPitch(world().random().range(kPitchMin, kPitchMax));
    _audio->play();
  }
}

void Rewarded_Coins::HandleRewardAdClosed() {
  RequestRewardedAd();
}
