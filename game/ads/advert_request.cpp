/*
 * Gives each caller a rewarded advert that is already loading and reports back through its six
 * callbacks, and later shows that advert or has a fresh one requested, depending on its load
 * state.
 */
#include "game/ads/advert_request.h"

#include "game/session/game_session.h"
#include "platform/ads/ad_service.h"
#include "platform/core/world.h"
#include "platform/storage/preferences.h"

td::AdRequest buildAdvertRequest(td::World& w) {
  const td::Preferences* prefs = GameSession::of(w).preferences();
  const bool consent = prefs && prefs->hasKey(kConsentKey);
  td::AdRequestBuilder builder;
  if (!consent) builder.AddExtra("npa", "1");
  return builder.Build();
}

std::shared_ptr<td::RewardedAd> requestAdvert(td::World& w, const std::string& unitId,
                                              const AdvertHandlers& h) {
  auto ad = w.service<td::AdService>().createRewardedAd(unitId);
  ad->OnAdLoaded += [f = h.loaded] { f(); };
  ad->OnAdFailedToLoad += [f = h.failedToLoad](const std::string& m) { f(m); };
  ad->OnAdOpening += [f = h.opening] { f(); };
  ad->OnAdFailedToShow += [f = h.failedToShow](const std::string& m) { f(m); };
  ad->OnUserEarnedReward += [f = h.earnedReward](const td::AdReward&) { f(); };
  ad->OnAdClosed += [f = h.closed] { f(); };
  // Loading starts only after all six subscriptions, so an outcome reported straight away still
  // reaches its handler.
  ad->LoadAd(buildAdvertRequest(w));
  return ad;
}

void showOrRequestAgain(const std::shared_ptr<td::RewardedAd>& ad, const std::function<void()>& request) {
  if (ad && ad->IsLoaded()) {
    ad->Show();
    return;
  }
  // An advert still loading is left to finish, so repeated calls do not start further requests.
  if (!ad || ad->state() == td::RewardedAd::State::FailedToLoad) request();
}
