#pragma once
// The analytics gateway: every event of the game goes out through here to the back-end that
// `analyticsType` selects (or to the one an event always uses), and paid ad impressions are
// summed per format into revenue buckets in the progress store, reported each time a bucket
// reaches 0.01 of the currency.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/generic_singleton_class.h"
#include "platform/engine/handle.h"
#include "platform/engine/sequence.h"
#include "platform/services/ads_sdk.h"
#include "platform/services/analytics_backends.h"

namespace zorv {

enum class AnalyticsType : std::int32_t { ENGINE = 0, FIREBASE = 1, FACEBOOK = 2, NONE = 3 };

class ZorvAnalysisManager : public GenericSingletonClass<ZorvAnalysisManager> {
 public:
  // The live manager (a duplicate removes itself); empty while there is none.
  static inline Handle<ZorvAnalysisManager>& Instance = GenericSingletonClass<ZorvAnalysisManager>::instance;

  bool isFirstTime = true;
  AnalyticsType analyticsType = AnalyticsType::ENGINE;
  // Whether paid impressions are reported at all; the ad controller answers with its
  // `sendAdPaidEvents` setting. Empty: off.
  std::function<bool()> sendAdPaidEvents;

  void AdAnalysis(const std::string& adType);
  void GameVersion();
  void PaidAdAnalytics(const std::string& adString, const AdResponseInfo& info, const AdValue& args,
                       const std::string& t = {});
  [[nodiscard]] std::string getAdValue(const std::string& str) const;
  void setAdValue(const std::string& str, const std::string& val);
  void miniEvents(const std::string& eventType);
  void AdStates(const std::string& adType);
  void CrossPromoAds(const std::string& adType, const std::string& status);
  void LevelStartAnalysis(const std::string& level);
  void LevelCompleteAnalysis(const std::string& level);
  void LevelWinAnalysis(const std::string& level);
  void LevelLoseAnalysis(const std::string& level);
  void DeviceSettings(const std::string& Analysis);
  void checkGraphicMemory(const std::string& deviceModel, const std::string& DeviceGraphicsMemory);
  // A name-only event ("Mode_1_Level_0_Start") to the app analytics service.
  virtual void CustomEvent(const std::string& text);
  void AddEngineEvent(const std::string& EventName, const std::map<std::string, std::string>& dictionary);
  void sendRemoteConfigAnalytics(const std::string& /*eventName*/) {}
  void sendRemoteConfigDeviceAnalytics(const std::string& /*eventName*/) {}
  void OnHideGame(bool isGameShown);
  void TenjinConnect() {}
  void facebookAnalysis() {}
  void firebaseAnalysis() {}
  void InitCallback() {}
  Sequence InitailizingFirebase();

 private:
  // Sends to the back-end `analyticsType` selects.
  void Switchable(const std::string& engineName, std::map<std::string, std::string> engineValues,
                  const std::string& appName, std::vector<AnalyticsParameter> appParameters);
  // A guarded send to the app analytics service: a failure is logged; false then.
  bool SendApp(const std::string& name, std::vector<AnalyticsParameter> parameters = {});
  void SendEngine(const std::string& name, std::map<std::string, std::string> values);
  void LevelEvent(const std::string& engineName, const char* appParameter, const std::string& level);
  [[nodiscard]] std::string VersionText() const;
};

}  // namespace zorv
