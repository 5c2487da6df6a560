/*
 * Keeps a revive advert requested and turns an earned reward into a call on the current level's
 * controller. An advert is requested on start and again after each close, so a used one is
 * replaced even if it brought no reward. A reward that finds no level, or a living character, is
 * logged and dropped.
 */
#include "game/ads/rewarded_revive.h"

#include "game/ads/advert_request.h"
#include "game/level_flow/game_manager.h"
#include "game/session/game_session.h"
#include "platform/ads/ad_service.h"
#include "platform/core/world.h"

void Rewarded_Revive::reflect(td::Reflect<Rewarded_Revive>& r) {
  r.op("RequestRewardedAd", &Rewarded_Revive::RequestRewardedAd)
      .op("ShowRewardedAd", &Rewarded_Revive::ShowRewardedAd);
}
TD_DEFINE_COMPONENT(Rewarded_Revive)

Rewarded_Revive::Rewarded_Revive(const Rewarded_Revive& o) : td::Behaviour(o) {}

void Rewarded_Revive::onStarted() {
  RequestRewardedAd();
}

void Rewarded_Revive::RequestRewardedAd() {
  td::World& w = world();
  rewardId = w.service<td::AdService>().settings().reviveUnit;
  rewardAd = requestAdvert(w, rewardId, handlersOf(*this));
}

void Rewarded_Revive::ShowRewardedAd() {
  showOrRequestAgain(rewardAd, [this] { RequestRewardedAd(); });
}

void Rewarded_Revive::HandleRewardAdLoaded() {}

void Rewarded_Revive::HandleRewardAdFailedToLoad(const std::string& message) {
  // Nothing is retried here: the advert stays in its failed state, which makes the next
  // ShowRewardedAd request a new one.
  world().log().write("Ad failed to load" + message);
}

void Rewarded_Revive::HandleRewardAdOpening() {}

void Rewarded_Revive::HandleRewardAdFailedToShow(const std::string&) {}

void Rewarded_Revive::HandleUserEarnedReward() {
  // The reward may arrive after the player left the level or it reloaded: never replace a living
  // character, nor revive into another level.
  if (!_gameMan) {
    world().log().write("Revive reward: no level to revive in");
    return;
  }
  // KillPlayer is true while the character is dead, the only state in which the reward is used.
  if (!GameSession::of(world()).KillPlayer) {
    world().log().write("Revive reward: the character is alive");
    return;
  }
  _gameMan->ContinueButton();
}

void Rewarded_Revive::HandleRewardAdClosed() {
  RequestRewardedAd();
}
