// HeadlessAdProvider: adverts for headless runs and tests, scripted: every load succeeds at once (or
// fails, in fail mode), and a show is watched to the end (reward, then closed) or closed early.
// Each request is logged with its unit identifier and extras.
#pragma once

#include <optional>
#include <string>

#include "platform/ads/ad_provider.h"

namespace td {

class World;

class HeadlessAdProvider final : public AdProvider {
 public:
  enum class Mode { Watch, Close, Fail };
  /// "watch", "close" or "fail"; nullopt for anything else.
  static std::optional<Mode> parseMode(const std::string& s);

  HeadlessAdProvider(World& world, Mode mode) : world_(world), mode_(mode) {}
  void setMode(Mode m) { mode_ = m; }
  Mode mode() const { return mode_; }

  void load(std::shared_ptr<RewardedAd> ad, const AdRequest& request) override;
  void show(std::shared_ptr<RewardedAd> ad) override;

 private:
  World& world_;
  Mode mode_;
};

}  // namespace td
