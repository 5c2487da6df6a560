/*
 * Answers load and show within the call itself, as the current mode dictates; the raised events
 * still wait in the advert's queue for the next drain.
 */
#include "platform/ads/headless_ad_provider.h"

#include "platform/core/world.h"

namespace td {

std::optional<HeadlessAdProvider::Mode> HeadlessAdProvider::parseMode(const std::string& s) {
  if (s == "watch") return Mode::Watch;
  if (s == "close") return Mode::Close;
  if (s == "fail") return Mode::Fail;
  return std::nullopt;
}

void HeadlessAdProvider::load(std::shared_ptr<RewardedAd> ad, const AdRequest& request) {
  world_.log().write("Advert request: unit " + ad->unitId() + ", extras " + request.describe());
  if (mode_ == Mode::Fail)
    ad->raiseFailedToLoad(": no advert to fill " + ad->unitId() + " (--adverts fail)");
  else
    ad->raiseLoaded();
}

// Fail mode matters to loads only; a show in that mode ends like Close, without a reward.
void HeadlessAdProvider::show(std::shared_ptr<RewardedAd> ad) {
  ad->raiseOpening();
  if (mode_ == Mode::Watch) ad->raiseEarnedReward({});
  ad->raiseClosed();
}

}  // namespace td
