#include "platform/ads/rewarded_ad.h"

#include "platform/ads/ad_provider.h"

namespace td {

void MainThreadQueue::post(std::function<void()> fn) {
  const std::lock_guard lock(mutex_);
  calls_.push_back(std::move(fn));
}

void MainThreadQueue::drain() {
  std::vector<std::function<void()>> now;
  {
    const std::lock_guard lock(mutex_);
    now.swap(calls_);
  }
  for (auto& fn : now) fn();
}

void MainThreadQueue::discard() {
  // Destroyed outside the lock, and again until nothing is left: a dropped advert may post as it goes.
  while (true) {
    std::vector<std::function<void()>> dropped;
    {
      const std::lock_guard lock(mutex_);
      if (calls_.empty()) return;
      dropped.swap(calls_);
    }
  }
}

bool MainThreadQueue::empty() const {
  const std::lock_guard lock(mutex_);
  return calls_.empty();
}

std::string AdRequest::describe() const {
  std::string out;
  for (const auto& [k, v] : extras) {
    if (!out.empty()) out += ',';
    out += k + "=" + v;
  }
  return out.empty() ? "none" : out;
}

void RewardedAd::releaseOnMainThread(std::shared_ptr<RewardedAd> ad) {
  if (!ad) return;
  auto queue = ad->queue_;
  queue->post([ad = std::move(ad)]() mutable { ad.reset(); });
}

void RewardedAd::LoadAd(const AdRequest& request) {
  if (state_ != State::New) return;
  state_ = State::Loading;
  provider_->load(shared_from_this(), request);
}

void RewardedAd::Show() {
  if (state_ != State::Loaded) {
    raiseFailedToShow("the advert has not loaded");
    return;
  }
  state_ = State::Showing;
  provider_->show(shared_from_this());
}

void RewardedAd::deliver(std::function<void(RewardedAd&)> fn) {
  // The advert may be dropped before the main thread gets to the event; then nobody listens.
  std::weak_ptr<RewardedAd> self = weak_from_this();
  queue_->post([self, fn = std::move(fn)] {
    if (auto ad = self.lock()) fn(*ad);
  });
}

void RewardedAd::raiseLoaded() {
  deliver([](RewardedAd& ad) {
    ad.state_ = State::Loaded;
    ad.OnAdLoaded.raise();
  });
}

void RewardedAd::raiseFailedToLoad(std::string message) {
  deliver([message = std::move(message)](RewardedAd& ad) {
    ad.state_ = State::FailedToLoad;
    ad.OnAdFailedToLoad.raise(message);
  });
}

void RewardedAd::raiseOpening() {
  deliver([](RewardedAd& ad) { ad.OnAdOpening.raise(); });
}

void RewardedAd::raiseFailedToShow(std::string message) {
  deliver([message = std::move(message)](RewardedAd& ad) {
    // A show that never got on screen ends here, not with a closed event: time must run again, and
    // the advert stays loaded for another try.
    if (ad.state_ == State::Showing) {
      ad.state_ = State::Loaded;
      ad.provider_->closed(ad);
    }
    ad.OnAdFailedToShow.raise(message);
  });
}

void RewardedAd::raiseEarnedReward(AdReward reward) {
  deliver([reward = std::move(reward)](RewardedAd& ad) { ad.OnUserEarnedReward.raise(reward); });
}

void RewardedAd::raiseClosed() {
  deliver([](RewardedAd& ad) {
    ad.state_ = State::Closed;
    ad.provider_->closed(ad);
    ad.OnAdClosed.raise();
  });
}

}  // namespace td
