#pragma once
// What the ad controller calls with the outcome of a rewarded ad. The screens implement
// these, so the ad layer never needs to know the screens.
namespace zorv {

class MenuRewardReceiver {
 public:
  virtual ~MenuRewardReceiver() = default;
  virtual void GiveRewardAfterAd(bool value) = 0;
};

class GameplayRewardReceiver {
 public:
  virtual ~GameplayRewardReceiver() = default;
  virtual void GiveRewardInGamePlayAfterAd(bool value) = 0;
};

}  // namespace zorv
