#pragma once
// What the ad controller calls with the outcome of a rewarded ad. The screens implement
// these, so the ad layer never needs to know the screens.
#include <string>
#include <vector>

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

// What a rewarded request pays: the progress the asking screen writes for it. A watched ad
// pays even when its screen is gone by the decision; the controller then writes these itself.
struct RewardGrant {
  struct Write {
    std::string key;
    int value = 0;
    bool add = false;  // added to what the store holds; otherwise set
  };
  std::string screen;  // "menu", "hud": as the screen names itself in its reward event
  std::string kind;    // "coins", "level", "character", "doubled"
  std::vector<Write> writes;
};

}  // namespace zorv
