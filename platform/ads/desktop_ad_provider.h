// DesktopAdProvider: adverts in the game window, since no outside advert network is reachable from a
// desktop build. A load takes a short time on a worker thread (and fails when the settings say so);
// a show puts the content's showcase over the whole window: the game's own characters and vehicles, a
// countdown, and a close button. The reward comes when the countdown runs out; closing raises closed,
// with no reward before that.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/ads/ad_provider.h"
#include "platform/ads/ad_service.h"
#include "platform/core/handle.h"

namespace td {

class Object;
class Text;
class Image;
class World;

class DesktopAdProvider final : public AdProvider {
 public:
  /// The showcase's parts, by name under its root.
  static constexpr const char* kCountdown = "Countdown";
  static constexpr const char* kCloseButton = "Close";
  static constexpr const char* kProgress = "Progress";

  DesktopAdProvider(World& world, AdSettings settings);
  ~DesktopAdProvider() override;

  void load(std::shared_ptr<RewardedAd> ad, const AdRequest& request) override;
  void show(std::shared_ptr<RewardedAd> ad) override;
  void update(double realSeconds) override;

  /// The showcase on screen, or null.
  Object* showcase() const { return showcase_.get(); }
  /// Closes the advert on screen as its close button does.
  void close();

 private:
  void work();
  void refreshCountdown();

  World& world_;
  AdSettings settings_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread worker_;

  std::shared_ptr<RewardedAd> current_;
  Handle<Object> showcase_;
  Handle<Text> countdown_;
  Handle<Image> progress_;
  double left_ = 0;
  bool rewarded_ = false;
};

}  // namespace td
