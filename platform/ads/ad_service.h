// AdService: the rewarded-advert service of a world. Makes advert objects for unit identifiers, hands
// the events that providers raise on other threads to the main thread (drained first in every frame),
// and holds game time still while an advert shows. The provider is chosen at start-up: the in-window
// showcase on the desktop, a scripted one headless; without a choice the scripted one watches every
// advert to the end.
//
// Settings, content/ads.json: {"coinUnit": "...", "reviveUnit": "...", "loadSeconds": 0.5,
//   "failLoads": false, "countdownSeconds": 5, "showcase": "advert_showcase"}
#pragma once

#include <memory>
#include <string>

#include "platform/ads/ad_provider.h"
#include "platform/ads/rewarded_ad.h"
#include "platform/core/system.h"

namespace td {

class World;

struct AdSettings {
  std::string coinUnit = "tugdoll-rewarded-coins";
  std::string reviveUnit = "tugdoll-rewarded-revive";
  double loadSeconds = 0.5;                  // desktop: how long a load takes on the worker thread
  bool failLoads = false;                    // desktop: every load fails
  double countdownSeconds = 5;               // desktop: watching time before the reward
  std::string showcase = "advert_showcase";  // desktop: the template shown full screen
};

class AdService final : public System, private AdProvider {
 public:
  static constexpr ServicePlace kPlace = ServicePlace::Input;
  static constexpr const char* kSettingsFile = "ads.json";

  explicit AdService(World& world);
  ~AdService() override;

  /// Replaces the provider; adverts made before keep loading and showing through this service.
  void setProvider(std::unique_ptr<AdProvider> provider);
  AdProvider& provider() { return *provider_; }
  /// content/ads.json, read on first use. A bad file fails the world (one line) and keeps the defaults;
  /// a missing one is logged.
  const AdSettings& settings();

  /// A new advert object for the unit identifier.
  std::shared_ptr<RewardedAd> createRewardedAd(const std::string& unitId);
  /// Where advert events wait for the main thread.
  const std::shared_ptr<MainThreadQueue>& queue() const { return queue_; }
  /// An advert is on screen: game time stands still.
  bool showing() const { return showing_ > 0; }

  void input() override;

 private:
  void load(std::shared_ptr<RewardedAd> ad, const AdRequest& request) override;
  void show(std::shared_ptr<RewardedAd> ad) override;
  void closed(RewardedAd& ad) override;

  World& world_;
  std::unique_ptr<AdProvider> provider_;
  std::shared_ptr<MainThreadQueue> queue_ = std::make_shared<MainThreadQueue>();
  std::unique_ptr<AdSettings> settings_;
  int showing_ = 0;
  double scaleBefore_ = 1;
};

}  // namespace td
