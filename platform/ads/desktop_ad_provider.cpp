/*
 * Simulates rewarded adverts inside the game: loads are jobs that one worker thread takes in
 * order, while a show advances with the calls to update(), from opening through reward to close.
 * mutex_ guards jobs_ and stopping_, which the worker shares with its callers; the worker does not
 * touch the showcase or countdown state. Outcomes go through the advert's raise methods, which
 * queue them, so no handler runs inside these functions.
 */
#include "platform/ads/desktop_ad_provider.h"

#include <chrono>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace td {

// The thread starts here, so the mutex, condition variable, queue and flag that work() uses must
// stay declared before worker_ in the class.
DesktopAdProvider::DesktopAdProvider(World& world, AdSettings settings)
    : world_(world), settings_(std::move(settings)), worker_([this] { work(); }) {}

DesktopAdProvider::~DesktopAdProvider() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void DesktopAdProvider::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    // The job locks mutex_ itself, so running it with the lock held would deadlock.
    lock.unlock();
    job();
    lock.lock();
  }
}

void DesktopAdProvider::load(std::shared_ptr<RewardedAd> ad, const AdRequest& request) {
  world_.log().write("Advert request: unit " + ad->unitId() + ", extras " + request.describe());
  const auto wait = std::chrono::duration<double>(settings_.loadSeconds);
  const bool fail = settings_.failLoads;
  {
    const std::lock_guard queued(mutex_);
    jobs_.emplace_back([this, ad, wait, fail]() mutable {
      // The wait of a network round trip; quitting cuts it short.
      std::unique_lock lock(mutex_);
      // The wait releases mutex_, so more loads can be queued meanwhile. Their notify wakes this
      // wait too, but the predicate sends it back to sleep. False means that the full time passed.
      const bool stopped = wake_.wait_for(lock, wait, [this] { return stopping_; });
      lock.unlock();
      if (!stopped) {
        if (fail)
          ad->raiseFailedToLoad(": no advert available for " + ad->unitId());
        else
          ad->raiseLoaded();
      }
      // Queued after the event, which holds only a weak reference: this order keeps the advert
      // alive until its handlers have run.
      RewardedAd::releaseOnMainThread(std::move(ad));
    });
  }
  wake_.notify_all();
}

void DesktopAdProvider::show(std::shared_ptr<RewardedAd> ad) {
  if (showcase_) {
    ad->raiseFailedToShow("another advert is on screen");
    return;
  }
  Object* root = nullptr;
  try {
    root = world_.instantiate(world_.loadTemplate(settings_.showcase), {0, 0, 0});
  } catch (const std::exception& e) {
    world_.log().write(std::string("Advert showcase: ") + e.what());
  }
  Object* countdown = root ? root->findChild(kCountdown) : nullptr;
  Object* closer = root ? root->findChild(kCloseButton) : nullptr;
  Button* button = closer ? closer->getComponent<Button>() : nullptr;
  // A template that failed to load and one without its parts end here alike. Only the progress
  // image is optional.
  if (!root || !countdown || !countdown->getComponent<Text>() || !button) {
    if (root) world_.destroy(root);
    ad->raiseFailedToShow("template " + settings_.showcase + " needs a \"" + kCountdown + "\" text and a \"" +
                          kCloseButton + "\" button");
    return;
  }
  world_.keepOnLoad(root);
  showcase_ = root;
  countdown_ = countdown->getComponent<Text>();
  if (Object* p = root->findChild(kProgress)) progress_ = p->getComponent<Image>();
  button->addClickListener([this] { close(); });
  current_ = std::move(ad);
  left_ = settings_.countdownSeconds;
  rewarded_ = false;
  current_->raiseOpening();
  refreshCountdown();
}

void DesktopAdProvider::update(double realSeconds) {
  if (!current_) return;
  if (!showcase_) {
    // The showcase went away without its button (a scene tool, a test): the advert is over.
    close();
    return;
  }
  left_ -= realSeconds;
  // left_ goes on falling below zero, so rewarded_ is what limits the reward to one per show.
  if (left_ <= 0 && !rewarded_) {
    rewarded_ = true;
    current_->raiseEarnedReward({});
  }
  refreshCountdown();
}

void DesktopAdProvider::refreshCountdown() {
  // With 2.3 of 5 seconds left, the text rounds up to "Reward in 3" and the fill is 1 - 2.3 / 5 =
  // 0.54.
  if (countdown_)
    countdown_->setText(rewarded_ ? "Reward earned!"
                                  : "Reward in " + std::to_string(static_cast<int>(std::ceil(left_))));
  if (progress_ && settings_.countdownSeconds > 0)
    progress_->setFillAmount(static_cast<float>(1.0 - std::max(0.0, left_) / settings_.countdownSeconds));
}

void DesktopAdProvider::close() {
  if (!current_) return;
  if (showcase_) world_.destroy(showcase_.get());
  showcase_.reset();
  countdown_.reset();
  progress_.reset();
  // Emptying current_ makes a second close() do nothing.
  auto ad = std::move(current_);
  current_.reset();
  ad->raiseClosed();
}

}  // namespace td
