#pragma once
// A second analytics facade with a stable set of entry points scenes may bind to (menus,
// privacy, house ads, levels, rewards). Nothing is sent from here.
#include <cstdint>
#include <string>

#include "platform/engine/generic_singleton_class.h"

namespace zorv {

class AnalyticsManager : public GenericSingletonClass<AnalyticsManager> {
 public:
  enum class rewardedstate : std::int32_t {
    FREE_COINS = 0,
    EXTRA_LIFE = 1,
    POWER_INCREASE = 2,
    HEALTH_INCREASE = 3,
    UNLOCK_LEVEL = 4,
    NO_VIDEO = 5,
    UNLOCK_PLAYER = 6,
    DOUBLE_COINS = 7,
  };
  enum class levelState : std::int32_t {
    LEVEL_STARTED = 0,
    LEVEL_ENDED = 1,
    HIGH_LEVEL_STARTED = 2,
    HIGH_LEVEL_ENDED = 3,
    OTHER_MODES = 4,
  };

  bool TimeSpentAnalytics = true;

  void MoreGamesQuit() {}
  void MoreGamesCancel() {}
  void MoreGamesMore() {}
  void PrivacyPolicyConsentYes() {}
  void PrivacyPolicyConsentNo() {}
  void PrivacyPolicyDocumentReading() {}
  void HouseAdsNameEvent(const std::string& /*name*/) {}
  void HouseAds_SpecificGameEvent_Click(const std::string& /*name*/, const std::string& /*input*/) {}
  void otherads(std::int32_t /*adcompany*/) {}
  void adsServed(const std::string& /*type*/) {}
  void currentVersion() {}
  void GameStartStatus() {}
  void InternetConnection(bool /*check*/) {}
  void characterUnlock(std::int32_t /*characterId*/) {}
  void characterDeath(std::int32_t /*levelId*/, std::int32_t /*characterId*/) {}
  void miniEvents(const std::string& /*events*/, const std::string& /*status*/) {}
  void userTimeSpent() {}
  void rewarded_watch(rewardedstate /*gamestate*/, std::int32_t /*playerID*/, std::int32_t /*levelno*/) {}
  void LevelStatus(levelState /*levelstate*/, std::int32_t /*levelNumber*/) {}
  void rateus() {}
  void moregames() {}
  void AdsLoadStatus(const std::string& /*loc*/) {}
  void InHouseLoadStatus(const std::string& /*loc*/) {}
  void languageSelect(const std::string& /*lang*/) {}
  void AutoFire(const std::string& /*itemName*/, bool /*status*/) {}
  void MatchesWon() {}
  void MatchesLoss() {}
  void crossPromotionAnalysis(const std::string& /*status*/) {}
};

}  // namespace zorv
