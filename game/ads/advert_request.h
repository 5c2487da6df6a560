// What both rewarded adverts do to get an advert ready: a new advert object for their unit, their six
// handlers subscribed, and a request that asks for non-personalised adverts unless the player's
// preferences hold "Consent".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/rewarded_ad.h"
#include "platform/core/handle.h"

namespace td {
class World;
}  // namespace td

struct AdvertHandlers {
  std::function<void()> loaded;
  std::function<void(const std::string&)> failedToLoad;
  std::function<void()> opening;
  std::function<void(const std::string&)> failedToShow;
  std::function<void()> earnedReward;
  std::function<void()> closed;
};

/// The preference key whose presence, whatever its value, allows personalised adverts.
inline constexpr const char* kConsentKey = "Consent";

/// The request of this moment: "npa" = "1" unless the preferences in the data folder hold kConsentKey.
td::AdRequest buildAdvertRequest(td::World& w);
/// The six handlers of a rewarded-advert behaviour; each runs only while the behaviour exists, since
/// an advert may outlive it by a few events.
template <class T>
AdvertHandlers handlersOf(T& behaviour) {
  // One handle shared by the six.
  auto self = std::make_shared<td::Handle<T>>(&behaviour);
  auto call = [self](void (T::*op)()) {
    return [self, op] {
      if (*self) (self->get()->*op)();
    };
  };
  auto callWith = [self](void (T::*op)(const std::string&)) {
    return [self, op](const std::string& m) {
      if (*self) (self->get()->*op)(m);
    };
  };
  return {call(&T::HandleRewardAdLoaded),   callWith(&T::HandleRewardAdFailedToLoad),
          call(&T::HandleRewardAdOpening),  callWith(&T::HandleRewardAdFailedToShow),
          call(&T::HandleUserEarnedReward), call(&T::HandleRewardAdClosed)};
}

/// Shows `ad` if it has loaded. Otherwise, when it failed to load (or there is none), `request` asks
/// for a fresh one, so that one failed load does not leave the button dead for the rest of the run.
void showOrRequestAgain(const std::shared_ptr<td::RewardedAd>& ad, const std::function<void()>& request);

/// A new advert for `unitId`, with the handlers subscribed in the order of AdvertHandlers, loading.
std::shared_ptr<td::RewardedAd> requestAdvert(td::World& w, const std::string& unitId,
                                              const AdvertHandlers& handlers);
