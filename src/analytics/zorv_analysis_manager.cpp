/*
 * Turns game happenings into named events and hands them to one of two services found through the
 * engine's registry. Switchable chooses between SendEngine and SendApp by `analyticsType`;
 * PaidAdAnalytics has its own switch because its Firebase path sums revenue before it sends.
 * SendApp turns a failure into a warning and false, and GameVersion and PaidAdAnalytics use that
 * result to decide whether to clear their flag or bucket. SendEngine has no such guard, so an
 * exception from that service reaches the caller. Bucket sums are kept as text in the progress
 * store between calls.
 */
#include "analytics/zorv_analysis_manager.h"

#include <exception>
#include <utility>

#include "ad_policy/ad_keys.h"
#include "analytics/revenue_bucket.h"
#include "platform/engine/engine.h"
#include "platform/engine/failure.h"
#include "platform/services/device_info.h"
#include "platform/services/progress_store.h"

namespace zorv {

namespace {
constexpr const char* kNoAnalytics = "No analytics sent";
}  // namespace

// Empty without a device info service: the version event then reads "V_", and the engine events
// that use the version as their key get an empty one.
std::string ZorvAnalysisManager::VersionText() const {
  const DeviceInfo* device = engine().services().Find<DeviceInfo>();
  return device ? device->AppVersion() : std::string();
}

bool ZorvAnalysisManager::SendApp(const std::string& name, std::vector<AnalyticsParameter> parameters) {
  try {
    // Inside the try, so a service that fails to be created is logged in the same way as a send
    // that throws.
    AppAnalyticsService& app = engine().services().GetOrCreate<AppAnalyticsService>();
    if (app.LogEvent(name, std::move(parameters))) return true;
    log().Warning(app.LastError());
  } catch (const std::exception& e) {
    log().Warning(e.what());
  }
  return false;
}

void ZorvAnalysisManager::SendEngine(const std::string& name, std::map<std::string, std::string> values) {
  engine().services().GetOrCreate<EngineAnalyticsService>().CustomEvent(name, std::move(values));
}

void ZorvAnalysisManager::Switchable(const std::string& engineName, std::map<std::string, std::string> engineValues,
                                     const std::string& appName, std::vector<AnalyticsParameter> appParameters) {
  // FACEBOOK drops the event silently, while NONE leaves a line in the log.
  switch (analyticsType) {
    case AnalyticsType::ENGINE: SendEngine(engineName, std::move(engineValues)); return;
    case AnalyticsType::FIREBASE: SendApp(appName, std::move(appParameters)); return;
    case AnalyticsType::NONE: log().Info(kNoAnalytics); return;
    case AnalyticsType::FACEBOOK: return;
  }
}

void ZorvAnalysisManager::AdAnalysis(const std::string& adType) {
  // The engine event uses the version as the key: version "1.2" with type "Banner" gives {"1.2":
  // "Banner"}, where the app event gives {"Ads": "Banner"}.
  Switchable("Ads_Analysis", {{VersionText(), adType}}, "Ads_Analysis", {{"Ads", adType}});
  // GameVersion calls SendApp directly, so this event does not depend on `analyticsType`.
  if (isFirstTime) GameVersion();
}

void ZorvAnalysisManager::GameVersion() {
  // A failed send leaves the flag up, so the next ad report tries again.
  if (SendApp("Game_Version", {{"Version", "V_" + VersionText()}})) isFirstTime = false;
}

std::string ZorvAnalysisManager::getAdValue(const std::string& str) const {
  // The default is the same text a reset writes, so a bucket not yet written and one just reported
  // read alike.
  return engine().store().GetString(adkeys::Troas(str), "0");
}

void ZorvAnalysisManager::setAdValue(const std::string& str, const std::string& val) {
  engine().store().SetString(adkeys::Troas(str), val);
}

void ZorvAnalysisManager::PaidAdAnalytics(const std::string& adString, const AdResponseInfo& info, const AdValue& args,
                                          const std::string& /*t*/) {
  // The empty check comes first because calling an empty std::function throws. The setting is
  // asked for at each impression, so a change applies from the next one.
  if (!sendAdPaidEvents || !sendAdPaidEvents()) return;
  const std::string precision(AdValuePrecisionName(args.precision));
  switch (analyticsType) {
    // This back-end gets each impression by itself in raw micros; no bucket is read or written.
    case AnalyticsType::ENGINE:
      SendEngine("paid_ad_impressions", {{"valueMicros", std::to_string(args.valueMicros)},
                                         {"currency", args.currencyCode},
                                         {"precision", precision},
                                         {"network", info.adapterClassName}});
      return;
    case AnalyticsType::NONE: log().Info(kNoAnalytics); return;
    case AnalyticsType::FACEBOOK: return;
    case AnalyticsType::FIREBASE: break;
  }

  // Whole micros from end to end: the bucket text is exact and 0.01 is exactly 10,000.
  const std::int64_t impression = args.valueMicros;
  log().Info("currentImpressionRevenue    " + revenue::MicrosToText(impression));
  const std::string stored = getAdValue(adString);
  std::int64_t previous = 0;
  // Unreadable text counts as 0 and is replaced by one of the writes below, so it does not block
  // the bucket for good.
  if (auto parsed = revenue::ParseBucket(stored)) {
    previous = *parsed;
  } else {
    log().Warning("revenue bucket " + adkeys::Troas(adString) + " holds \"" + stored +
                  "\", not a number; counted as 0");
  }
  log().Info("previousTroasCache    " + revenue::MicrosToText(previous));
  std::int64_t sum = 0;
  // The builtin returns true when the sum does not fit 64 bits, where a plain signed addition
  // would be undefined. The stored text stays as it was.
  if (__builtin_add_overflow(previous, impression, &sum)) {
    log().Warning("revenue bucket " + adkeys::Troas(adString) + " overflowed; impression dropped");
    return;
  }
  const std::string sumText = revenue::MicrosToText(sum);
  log().Info("currentTroasCache    " + sumText);
  // With 7,000 micros stored, an impression of 2,500 gives 9,500 and is just saved; a further 600
  // gives 10,100, which is sent as 0.0101. A sum equal to the threshold is sent too.
  if (sum < revenue::kReportThresholdMicros) {
    setAdValue(adString, sumText);
    return;
  }
  // The send must come before the reset: AdWatch takes a bucket written as "0" for the report of
  // the newest app event.
  const bool sent = SendApp("paid_ad_impressions_new",
                            {{"value", static_cast<double>(sum) / static_cast<double>(revenue::kMicrosPerUnit)},
                             {"currency", args.currencyCode},
                             {"precision", precision},
                             {"network", info.adapterClassName}});
  // A failed send keeps the sum, so the revenue goes out with a later impression.
  setAdValue(adString, sent ? "0" : sumText);
}

void ZorvAnalysisManager::miniEvents(const std::string& eventType) {
  Switchable("Mini_Events", {{"Events", eventType}}, "Mini_Events", {{"Events", eventType}});
}

void ZorvAnalysisManager::AdStates(const std::string& adType) { SendEngine("Ads_States", {{VersionText(), adType}}); }

void ZorvAnalysisManager::CrossPromoAds(const std::string& adType, const std::string& status) {
  // Type and status share one value: "Icon" and "Shown" become "Icon_Shown".
  SendEngine("CrossPromotions", {{VersionText(), adType + "_" + status}});
}

void ZorvAnalysisManager::LevelEvent(const std::string& engineName, const char* appParameter,
                                     const std::string& level) {
  // Winning level 3 is "level_Win" {"level_index": "3"} for the engine service but "Levels"
  // {"Win": "3"} for the app service, where the parameter name carries the outcome.
  Switchable(engineName, {{"level_index", level}}, "Levels", {{appParameter, level}});
}

void ZorvAnalysisManager::LevelStartAnalysis(const std::string& level) { LevelEvent("level_start", "Started", level); }
void ZorvAnalysisManager::LevelCompleteAnalysis(const std::string& level) {
  LevelEvent("level_complete", "Completed", level);
}
void ZorvAnalysisManager::LevelWinAnalysis(const std::string& level) { LevelEvent("level_Win", "Win", level); }
void ZorvAnalysisManager::LevelLoseAnalysis(const std::string& level) { LevelEvent("level_Lose", "Lose", level); }

void ZorvAnalysisManager::DeviceSettings(const std::string& Analysis) {
  Switchable("Device_Settings", {{"Type", Analysis}}, "Device_Settings", {{"Device_Type", Analysis}});
}

void ZorvAnalysisManager::checkGraphicMemory(const std::string& deviceModel, const std::string& DeviceGraphicsMemory) {
  SendApp("Graphic_Memory", {{"Device_Info_Memory", deviceModel + "_" + DeviceGraphicsMemory}});
}

void ZorvAnalysisManager::CustomEvent(const std::string& text) {
  // The command's timeline reads every send from the back-ends, so no event of its own here.
  SendApp(text);
}

void ZorvAnalysisManager::AddEngineEvent(const std::string& EventName,
                                         const std::map<std::string, std::string>& dictionary) {
  SendEngine(EventName, dictionary);
}

// The flag says whether the game is shown: false sets the time scale to 0, true puts it back to 1
// whatever it was before.
void ZorvAnalysisManager::OnHideGame(bool isGameShown) { engine().clock().SetTimeScale(isGameShown ? 1.0 : 0.0); }

Sequence ZorvAnalysisManager::InitailizingFirebase() { co_await WaitRealtime(0.1); }

}  // namespace zorv
