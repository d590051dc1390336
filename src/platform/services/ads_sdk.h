#pragma once
// The mobile ads SDK as the game's ad layer uses it: a global request configuration, start-up
// with the state of each mediation adapter, the full-screen and app-open ad objects and the
// banner views, with their callbacks and paid-impression reports.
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

#include "platform/engine/word_table.h"
#include "platform/services/device_info.h"

namespace zorv {

enum class AdValuePrecision { Unknown, Estimated, PublisherProvided, Precise };

inline constexpr auto kPrecisionWords =
    Words<AdValuePrecision>({{"Unknown", AdValuePrecision::Unknown},
                             {"Estimated", AdValuePrecision::Estimated},
                             {"PublisherProvided", AdValuePrecision::PublisherProvided},
                             {"Precise", AdValuePrecision::Precise}});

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

// The app-open format: exists only once loaded (see AdsSdk::LoadAppOpen) and can be shown once.
class AppOpenAd : public FullScreenAd {
 public:
  virtual void Show() = 0;
  [[nodiscard]] virtual ScreenOrientation Orientation() const noexcept = 0;
};

// Banner sizes in density-independent points (a point is dpi / 160 pixels).
enum class AdSizeKind { Banner, SmartBanner, AnchoredAdaptive, MediumRectangle };

struct AdSize {
  static constexpr int kFullWidth = -1;  // the screen's width

  AdSizeKind kind = AdSizeKind::Banner;
  int width = 320;  // points, or kFullWidth
  int height = 50;  // points; 0: the SDK picks it from the screen when the view is created
  ScreenOrientation orientation = ScreenOrientation::Portrait;  // anchored adaptive only

  [[nodiscard]] static constexpr AdSize Standard() noexcept { return {AdSizeKind::Banner, 320, 50}; }
  [[nodiscard]] static constexpr AdSize Smart() noexcept { return {AdSizeKind::SmartBanner, kFullWidth, 0}; }
  [[nodiscard]] static constexpr AdSize MediumRectangle() noexcept { return {AdSizeKind::MediumRectangle, 300, 250}; }
  [[nodiscard]] static constexpr AdSize AnchoredAdaptive(ScreenOrientation orientation,
                                                         int width = kFullWidth) noexcept {
    return {AdSizeKind::AnchoredAdaptive, width, 0, orientation};
  }
  constexpr bool operator==(const AdSize&) const = default;
};

// "Banner", "SmartBanner", "AnchoredAdaptive", "MediumRectangle".
[[nodiscard]] std::string_view AdSizeKindName(AdSizeKind kind) noexcept;

// Where a banner view sits on the screen; the numbers are the SDK's.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

// "Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center".
[[nodiscard]] std::string_view AdPositionName(AdPosition position) noexcept;

// A banner view: made for a unit, a size and a position, visible from the start. Once loaded
// it appears on screen by itself unless it was hidden; Hide and Show keep the loaded ad. Attach
// callbacks before loading; an empty callback is simply not called.
class BannerView {
 public:
  using Callback = FullScreenAd::Callback;
  using ErrorCallback = FullScreenAd::ErrorCallback;
  using PaidCallback = FullScreenAd::PaidCallback;

  BannerView() = default;
  virtual ~BannerView() = default;
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  virtual void OnLoaded(Callback callback) = 0;
  virtual void OnFailedToLoad(ErrorCallback callback) = 0;
  virtual void OnOpening(Callback callback) = 0;  // the player opened the banner's content
  virtual void OnPaid(PaidCallback callback) = 0;

  virtual void Load(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Silences the view for good and takes it off the screen; the destructor does the same. Any thread.
  virtual void Destroy() = 0;

  // The loaded ad's size on screen in pixels; 0 before the first load arrived.
  [[nodiscard]] virtual float GetWidthInPixels() const = 0;
  [[nodiscard]] virtual float GetHeightInPixels() const = 0;
  [[nodiscard]] virtual bool IsLoaded() const = 0;
  [[nodiscard]] virtual AdResponseInfo ResponseInfo() const = 0;
  [[nodiscard]] virtual const std::string& UnitId() const noexcept = 0;
  [[nodiscard]] virtual AdSize Size() const noexcept = 0;
  [[nodiscard]] virtual AdPosition Position() const noexcept = 0;
};

class AdsSdk {
 public:
  using InitCallback = std::function<void(const AdsInitStatus&)>;
  // Either an ad or an error. The completion may run after its caller is gone: capture a handle.
  using RewardedInterstitialLoadCallback =
      std::function<void(std::unique_ptr<RewardedInterstitialAd> ad, std::optional<AdError> error)>;
  using AppOpenLoadCallback = std::function<void(std::unique_ptr<AppOpenAd> ad, std::optional<AdError> error)>;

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
  // Either an ad or an error, as for the rewarded interstitial.
  virtual void LoadAppOpen(std::string unitId, ScreenOrientation orientation, const AdRequest& request,
                           AppOpenLoadCallback done) = 0;
  [[nodiscard]] virtual std::unique_ptr<BannerView> CreateBannerView(std::string unitId, AdSize size,
                                                                     AdPosition position) = 0;
};

}  // namespace zorv
