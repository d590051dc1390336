#pragma once
// The mobile ads SDK as the game's ad layer uses it: a global request configuration, start-up
// with the state of each mediation adapter, and the full-screen ad objects with their callbacks
// and paid-impression reports.
//
// Callbacks may arrive on a thread of the SDK's own. A caller must not touch game state in them,
// nor call the SDK (Destroy aside): it hands them to the main thread (MainThreadQueue) and checks
// there that the object it meant is still the one it holds. A destroyed object raises nothing
// from the moment Destroy returns.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

enum class AdValuePrecision { Unknown, Estimated, PublisherProvided, Precise };

// "Unknown", "Estimated", "PublisherProvided", "Precise".
[[nodiscard]] std::string_view AdValuePrecisionName(AdValuePrecision precision) noexcept;
[[nodiscard]] std::optional<AdValuePrecision> AdValuePrecisionFromName(std::string_view name) noexcept;

// What one impression earned.
struct AdValue {
  std::int64_t valueMicros = 0;  // millionths of the currency unit
  std::string currencyCode;
  AdValuePrecision precision = AdValuePrecision::Unknown;
};

// Who served an ad; empty texts when the SDK cannot tell.
struct AdResponseInfo {
  std::string responseId;
  std::string adapterClassName;  // the mediation adapter that served the ad
};

// A paid-impression report with the response information of the object that raised it, so a
// handler never has to read a field that a reload may have replaced meanwhile.
struct PaidImpression {
  AdValue value;
  AdResponseInfo responseInfo;
};

struct AdError {
  int code = 0;
  std::string message;
};

struct AdReward {
  std::string type;
  double amount = 0;
};

struct AdapterStatus {
  bool ready = false;
  std::string description;
  double latencySeconds = 0;  // how long the adapter took to start
};

// The start-up report: each mediation adapter by its class name.
struct AdsInitStatus {
  std::map<std::string, AdapterStatus> adapters;
};

enum class ChildDirectedTreatment { Unspecified, ChildDirected, NotChildDirected };

struct AdsRequestConfiguration {
  ChildDirectedTreatment childDirectedTreatment = ChildDirectedTreatment::Unspecified;
  std::vector<std::string> testDeviceIds;
};

// A default request: no keywords, no extras.
struct AdRequest {};

// What every full-screen ad object offers once it exists. Attach callbacks before loading or
// showing; an empty callback is simply not called.
class FullScreenAd {
 public:
  using Callback = std::function<void()>;
  using ErrorCallback = std::function<void(const AdError&)>;
  using PaidCallback = std::function<void(const PaidImpression&)>;
  using RewardCallback = std::function<void(const AdReward&)>;

  FullScreenAd() = default;
  virtual ~FullScreenAd() = default;
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;

  virtual void OnOpening(Callback callback) = 0;
  virtual void OnFailedToShow(ErrorCallback callback) = 0;
  virtual void OnClosed(Callback callback) = 0;
  virtual void OnPaid(PaidCallback callback) = 0;

  // Loaded and not shown yet: an object stops answering yes once it has been shown.
  [[nodiscard]] virtual bool IsLoaded() const = 0;
  [[nodiscard]] virtual AdResponseInfo ResponseInfo() const = 0;
  [[nodiscard]] virtual const std::string& UnitId() const noexcept = 0;
  // Silences the object for good; the destructor does the same. Any thread.
  virtual void Destroy() = 0;
};

// An object made for an ad unit that loads itself and reports the outcome.
class LoadableAd : public FullScreenAd {
 public:
  virtual void OnLoaded(Callback callback) = 0;
  virtual void OnFailedToLoad(ErrorCallback callback) = 0;
  virtual void Load(const AdRequest& request) = 0;
  virtual void Show() = 0;
};

// Used for the static and for the interstitial formats (two ad units).
class InterstitialAd : public LoadableAd {};

class RewardedAd : public LoadableAd {
 public:
  virtual void OnEarnedReward(RewardCallback callback) = 0;
};

// Exists only once loaded (see AdsSdk::LoadRewardedInterstitial); the earned-reward callback
// is handed over when it is shown.
class RewardedInterstitialAd : public FullScreenAd {
 public:
  virtual void Show(RewardCallback earned) = 0;
};

class AdsSdk {
 public:
  using InitCallback = std::function<void(const AdsInitStatus&)>;
  // Either an ad or an error. The completion may run after its caller is gone: capture a handle.
  using RewardedInterstitialLoadCallback =
      std::function<void(std::unique_ptr<RewardedInterstitialAd> ad, std::optional<AdError> error)>;

  AdsSdk() = default;
  virtual ~AdsSdk() = default;
  AdsSdk(const AdsSdk&) = delete;
  AdsSdk& operator=(const AdsSdk&) = delete;

  virtual void SetRequestConfiguration(AdsRequestConfiguration configuration) = 0;
  // Loads may start before this; they are served all the same.
  virtual void Initialize(InitCallback done) = 0;
  [[nodiscard]] virtual std::unique_ptr<InterstitialAd> CreateInterstitial(std::string unitId) = 0;
  [[nodiscard]] virtual std::unique_ptr<RewardedAd> CreateRewarded(std::string unitId) = 0;
  virtual void LoadRewardedInterstitial(std::string unitId, const AdRequest& request,
                                        RewardedInterstitialLoadCallback done) = 0;
};

}  // namespace zorv
