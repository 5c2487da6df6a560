// AdProvider: what fills adverts: loads them, shows them, and raises their events (on any thread).
#pragma once

#include <memory>

#include "platform/ads/rewarded_ad.h"

namespace td {

class AdProvider {
 public:
  virtual ~AdProvider() = default;
  /// Starts loading; raises loaded or failed-to-load, now or later, on any thread.
  virtual void load(std::shared_ptr<RewardedAd> ad, const AdRequest& request) = 0;
  /// Shows a loaded advert; raises opening, perhaps a reward, and closed at the end.
  virtual void show(std::shared_ptr<RewardedAd> ad) = 0;
  /// The closed event of a shown advert has reached the main thread.
  virtual void closed(RewardedAd& /*ad*/) {}
  /// Once a frame on the main thread, with the real (unscaled) frame time.
  virtual void update(double /*realSeconds*/) {}
};

}  // namespace td
