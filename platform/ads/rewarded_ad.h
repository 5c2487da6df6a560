// RewardedAd: one rewarded video advert of the advert service, for one unit identifier. It is loaded
// once with a request, shown at most once, and then replaced by a new one. Providers may raise its six
// events on any thread; each event is handed to the main thread and its handlers run there, at the
// start of a later frame.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace td {

/// Calls made on any thread, run on the main thread by whoever drains them.
class MainThreadQueue {
 public:
  void post(std::function<void()> fn);
  /// Runs everything posted so far, in order; calls posted meanwhile wait for the next drain.
  void drain();
  bool empty() const;
  /// Drops everything posted, unrun (the world that would have run it is going).
  void discard();

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> calls_;
};

/// An advert request: string extras for the network (for example "npa" = "1").
struct AdRequest {
  std::vector<std::pair<std::string, std::string>> extras;
  /// The extras as "key=value" joined by commas, for logs.
  std::string describe() const;
};

class AdRequestBuilder {
 public:
  AdRequestBuilder& AddExtra(std::string key, std::string value) {
    request_.extras.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  AdRequest Build() const { return request_; }

 private:
  AdRequest request_;
};

struct AdReward {
  std::string type = "coins";
  double amount = 1;
};

/// A list of handlers; raised on the main thread only.
template <class... Args>
class AdEvent {
 public:
  void operator+=(std::function<void(Args...)> fn) { handlers_.push_back(std::move(fn)); }
  size_t handlerCount() const { return handlers_.size(); }
  void raise(const Args&... args) const {
    // A handler may replace the advert that owns this event: run over a copy.
    const auto handlers = handlers_;
    for (const auto& h : handlers) h(args...);
  }

 private:
  std::vector<std::function<void(Args...)>> handlers_;
};

class AdProvider;

class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
 public:
  enum class State { New, Loading, Loaded, FailedToLoad, Showing, Closed };

  RewardedAd(std::string unitId, AdProvider& provider, std::shared_ptr<MainThreadQueue> queue)
      : unitId_(std::move(unitId)), provider_(&provider), queue_(std::move(queue)) {}

  AdEvent<> OnAdLoaded;
  AdEvent<std::string> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<std::string> OnAdFailedToShow;
  AdEvent<AdReward> OnUserEarnedReward;
  AdEvent<> OnAdClosed;

  const std::string& unitId() const { return unitId_; }
  State state() const { return state_; }
  /// Starts loading; only a new advert loads.
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return state_ == State::Loaded; }
  /// Shows a loaded advert; anything else raises "failed to show".
  void Show();

  /// Drops a provider's reference on the main thread: the handlers hold main-thread objects, so the
  /// advert must never be destroyed on a worker.
  static void releaseOnMainThread(std::shared_ptr<RewardedAd> ad);

  // For providers, from any thread: each hands its event to the main thread.
  void raiseLoaded();
  void raiseFailedToLoad(std::string message);
  void raiseOpening();
  void raiseFailedToShow(std::string message);
  void raiseEarnedReward(AdReward reward);
  void raiseClosed();

 private:
  void deliver(std::function<void(RewardedAd&)> fn);

  std::string unitId_;
  AdProvider* provider_;
  std::shared_ptr<MainThreadQueue> queue_;
  State state_ = State::New;  // main thread only
};

}  // namespace td
