// Rewarded_Revive: the revive advert, on the persistent object for the whole run. A watched advert
// brings the dead character back through the current level's controller.
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace td {
class RewardedAd;
}  // namespace td
class GameManager;

class Rewarded_Revive : public td::Behaviour {
  TD_COMPONENT(Rewarded_Revive)
 public:
  std::shared_ptr<td::RewardedAd> rewardAd;
  std::string rewardId;
  /// The controller of the current level; set when a level starts.
  td::Handle<GameManager> _gameMan;

  void RequestRewardedAd();
  void ShowRewardedAd();
  void HandleRewardAdLoaded();
  void HandleRewardAdFailedToLoad(const std::string& message);
  void HandleRewardAdOpening();
  void HandleRewardAdFailedToShow(const std::string& message);
  void HandleUserEarnedReward();
  void HandleRewardAdClosed();

  void onStarted() override;

  Rewarded_Revive() = default;
  Rewarded_Revive(const Rewarded_Revive& o);
};
