/*
 * Stands between adverts and the real provider. Adverts are given this service as their provider,
 * so load, show and closed pass through it, which lets it count the adverts showing and swap the
 * provider behind them. Each frame, input() runs the waiting events and then updates the provider.
 */
#include "platform/ads/ad_service.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/ads/headless_ad_provider.h"
#include "platform/core/world.h"

namespace td {

AdService::AdService(World& world)
    : world_(world),
      provider_(std::make_unique<HeadlessAdProvider>(world, HeadlessAdProvider::Mode::Watch)) {}

AdService::~AdService() {
  // The provider's worker stops first; what still waits for the main thread then never runs, and its
  // adverts (which hold the queue) go with it instead of keeping each other alive.
  provider_.reset();
  queue_->discard();
}

// Null is ignored, so provider_ can be used without a test.
void AdService::setProvider(std::unique_ptr<AdProvider> provider) {
  if (provider) provider_ = std::move(provider);
}

// settings_ is filled with defaults before reading, so a failed read is not repeated. Values
// gather in a separate copy taken over only when the whole file passes: a good coinUnit beside a
// countdownSeconds of 61 leaves both at their defaults.
const AdSettings& AdService::settings() {
  if (settings_) return *settings_;
  settings_ = std::make_unique<AdSettings>();
  if (!world_.hasContent()) return *settings_;
  const std::string where = std::string("content/") + kSettingsFile;
  const std::optional<std::string> text = world_.content().read(kSettingsFile);
  if (!text) {
    // Content without adverts (a tool's or a test's) runs on the built-in units.
    world_.log().write(where + ": missing, using the built-in advert units");
    return *settings_;
  }
  try {
    const nlohmann::json j = nlohmann::json::parse(*text);
    if (!j.is_object()) throw std::runtime_error("expected an object");
    AdSettings s;
    for (const auto& [key, v] : j.items()) {
      if (key == "coinUnit" || key == "reviveUnit" || key == "showcase") {
        if (!v.is_string() || v.get<std::string>().empty())
          throw std::runtime_error("\"" + key + "\" must be a non-empty string");
        (key == "coinUnit"     ? s.coinUnit
         : key == "reviveUnit" ? s.reviveUnit
                               : s.showcase) = v.get<std::string>();
      } else if (key == "loadSeconds" || key == "countdownSeconds") {
        if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 60)
          throw std::runtime_error("\"" + key + "\" must be a number of seconds from 0 to 60");
        (key == "loadSeconds" ? s.loadSeconds : s.countdownSeconds) = v.get<double>();
      } else if (key == "failLoads") {
        if (!v.is_boolean()) throw std::runtime_error("\"failLoads\" must be true or false");
        s.failLoads = v.get<bool>();
      } else {
        throw std::runtime_error("unknown setting \"" + key + "\"");
      }
    }
    // Checked after the loop, because a file that sets one unit may clash with the other's
    // default.
    if (s.coinUnit == s.reviveUnit) throw std::runtime_error("the coin and revive units must differ");
    *settings_ = s;
  } catch (const std::exception& e) {
    world_.fail(where + ": " + e.what());
  }
  return *settings_;
}

std::shared_ptr<RewardedAd> AdService::createRewardedAd(const std::string& unitId) {
  // The cast is made here because AdProvider is a private base, which make_shared could not
  // convert to.
  return std::make_shared<RewardedAd>(unitId, static_cast<AdProvider&>(*this), queue_);
}

void AdService::input() {
  queue_->drain();
  // Unscaled time, because the scale is 0 while an advert shows.
  provider_->update(world_.time().unscaledDeltaTime);
}

void AdService::load(std::shared_ptr<RewardedAd> ad, const AdRequest& request) {
  provider_->load(std::move(ad), request);
}

void AdService::show(std::shared_ptr<RewardedAd> ad) {
  // Only the first of overlapping adverts saves the scale; a second would save 0, and time would
  // stay stopped after the last closes.
  if (showing_++ == 0) {
    scaleBefore_ = world_.time().timeScale;
    world_.setTimeScale(0);
  }
  provider_->show(std::move(ad));
}

void AdService::closed(RewardedAd& ad) {
  provider_->closed(ad);
  // The test keeps a closed event without a matching show from taking the count below zero.
  if (showing_ > 0 && --showing_ == 0) world_.setTimeScale(scaleBefore_);
}

}  // namespace td
