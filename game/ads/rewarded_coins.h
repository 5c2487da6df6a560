// Rewarded_Coins: the coin advert. A watched advert adds 1000 coins, animates the coin label and plays
// a quick run of coin sounds; every closed advert is followed by a fresh request.
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"

namespace td {
class Animator;
class AudioSource;
class RewardedAd;
}  // namespace td

class Rewarded_Coins : public td::Behaviour {
  TD_COMPONENT(Rewarded_Coins)
 public:
  static constexpr int kReward = 1000;
  static constexpr int kSounds = 15;
  static constexpr double kSoundGap = 0.02;
  static constexpr float kPitchMin = 2.5f, kPitchMax = 2.6f;

  std::shared_ptr<td::RewardedAd> rewardAd;
  std::string rewardId;
  td::Handle<td::Animator> kTextAnimator;
  td::Handle<td::AudioSource> _audio;

  void RequestRewardedAd();
  void ShowRewardedAd();
  void HandleRewardAdLoaded();
  void HandleRewardAdFailedToLoad(const std::string& message);
  void HandleRewardAdOpening();
  void HandleRewardAdFailedToShow(const std::string& message);
  void HandleUserEarnedReward();
  void HandleRewardAdClosed();

  void onStarted() override;

  Rewarded_Coins() = default;
  /// A copy makes its own advert when it starts.
  Rewarded_Coins(const Rewarded_Coins& o);

 private:
  td::Routine CoinSounds();
};
