#pragma once
// The ads SDK of simulated runs and tests, driven by the world file (AdsNetworkConfig).
//
// Every decision is taken on the main thread in the service phase, on the engine's real-time
// clock: a load's outcome is drawn when it is asked for and raised after the unit's latency, so
// a run with the same world and seed is the same run. A unit whose callbacks come on the
// sandbox's thread gets them raised there, concurrently with the rest of the frame; the thread
// only raises what the main thread decided. The hand-over happens from inside the main-thread
// queue's drain and the sandbox waits for it at its next service phase, so those callbacks
// always reach the queue in time for the following drain, whatever the order of the services.
//
// Install it after the main-thread queue (InstallWorld does): services end newest first, so its
// thread has stopped before the queue it feeds goes.
//
// A shown full-screen ad stays on screen until the simulated player closes it (the world's
// player policy, or CloseShownAd / WatchShownAd); the game runs on beneath it without focus.
//
// Banner views share the units' fill, latency, load errors, paid values and callback thread.
// A loaded view measures itself on the device info service's screen (its defaults without
// one) and pays once per loaded ad, when that ad first reaches the screen. An app-open ad is a
// full-screen ad that earns nothing; it keeps no age limit.
//
// While the device info service reports no network, every load fails with a network error.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/recent_records.h"
#include "platform/engine/service_registry.h"
#include "platform/services/ads_sdk.h"
#include "platform/services/ads_sdk_config.h"

namespace zorv {

class Engine;
struct SandboxAdCore;
class SandboxCallbackThread;

enum class AdsSdkFormat { Interstitial, Rewarded, RewardedInterstitial, AppOpen, Banner };

// One thing the sandbox was asked or did, for tests, the timeline and the run's summary.
struct AdsSdkRecord {
  double time = 0;  // real time
  std::string unitId;
  std::string what;  // "requestConfiguration", "initialize", "initialized", "load", "loaded",
                     // "failedToLoad", "show", "hide", "opening", "failedToShow", "paid",
                     // "earned", "closed"
  std::string detail;
};

struct ShownAdInfo {
  std::string unitId;
  AdsSdkFormat format = AdsSdkFormat::Interstitial;
  double since = 0;  // real time it was shown
};

// A banner on screen: loaded, shown and not destroyed.
struct ShownBannerInfo {
  std::string unitId;
  AdSize size;
  AdPosition position = AdPosition::Top;
  float width = 0, height = 0;  // pixels
};

// A banner view as the sandbox holds it (the command's timeline and scenario checks read these).
struct BannerViewInfo {
  std::uint64_t id = 0;  // the view's own, in creation order; never reused in a run
  std::string unitId;
  AdSize size;
  AdPosition position = AdPosition::Top;
  bool loading = false;
  bool loaded = false;
  bool visible = true;          // not hidden; a loaded visible view is on screen
  float width = 0, height = 0;  // pixels, 0 before load
};

class AdsSdkSandbox final : public AdsSdk, public FrameService {
 public:
  // Error codes the sandbox raises.
  static constexpr int kErrorInternal = 0;
  static constexpr int kErrorInvalidRequest = 1;
  static constexpr int kErrorNetwork = 2;
  static constexpr int kErrorNoFill = 3;
  static constexpr int kErrorNotReady = 4;
  static constexpr int kErrorAdOnScreen = 5;

  explicit AdsSdkSandbox(Engine& engine, AdsNetworkConfig config = {});
  ~AdsSdkSandbox() override;

  // The service registry's entry: registered as AdsSdk, so the ad layer finds its SDK and tests
  // and the command find the sandbox behind it.
  static AdsSdkSandbox& Install(Engine& engine, AdsNetworkConfig config = {});
  // From the world file's "ads" member; a member that does not read is logged and the
  // network's defaults are used.
  static AdsSdkSandbox& Install(Engine& engine, const nlohmann::json& ads);
  [[nodiscard]] static AdsSdkSandbox* Of(Engine& engine);

  // AdsSdk.
  void SetRequestConfiguration(AdsRequestConfiguration configuration) override;
  void Initialize(InitCallback done) override;
  [[nodiscard]] std::unique_ptr<InterstitialAd> CreateInterstitial(std::string unitId) override;
  [[nodiscard]] std::unique_ptr<RewardedAd> CreateRewarded(std::string unitId) override;
  void LoadRewardedInterstitial(std::string unitId, const AdRequest& request,
                                RewardedInterstitialLoadCallback done) override;
  void LoadAppOpen(std::string unitId, ScreenOrientation orientation, const AdRequest& request,
                   AppOpenLoadCallback done) override;
  [[nodiscard]] std::unique_ptr<BannerView> CreateBannerView(std::string unitId, AdSize size,
                                                             AdPosition position) override;

  void ServicePhase(Engine& engine) override;

  // The simulated player. Both act at the next service phase; false when nothing is on screen.
  bool CloseShownAd();  // closes it early: nothing is earned
  bool WatchShownAd();  // watches it to the end: a rewarded format earns, then it closes
  [[nodiscard]] std::optional<ShownAdInfo> OnScreen() const;
  // OnScreen().has_value(), without copying what is shown.
  [[nodiscard]] bool ShowsAd() const noexcept { return onScreen_ != nullptr; }
  // Opens the content of the unit's banner on screen at the next service phase; false when
  // none is on screen.
  bool OpenBanner(const std::string& unitId);
  // In the order the views were created.
  [[nodiscard]] std::vector<ShownBannerInfo> ShownBanners() const;
  // Every banner view not destroyed, in the order they were created.
  [[nodiscard]] std::vector<BannerViewInfo> BannerViews() const;
  // Replaces every unit's player policy (a bot, a scenario); nullopt goes back to the world's.
  void SetPlayerPolicy(std::optional<AdPlayerPolicy> policy) { playerOverride_ = policy; }
  // One-shot faults for scenarios: the next load, or the next show, of any unit fails.
  void FailNextLoad() noexcept { failNextLoad_ = true; }
  void FailNextShow() noexcept { failNextShow_ = true; }

  // Waits until the sandbox's thread has raised every callback decided so far.
  void Settle();

  [[nodiscard]] const AdsNetworkConfig& Config() const noexcept { return config_; }
  void SetConfig(AdsNetworkConfig config) { config_ = std::move(config); }
  // The last kKeptRecords records, oldest first; RecordLog() counts every one.
  static constexpr std::size_t kKeptRecords = 1000;
  [[nodiscard]] const std::deque<AdsSdkRecord>& Records() const noexcept { return records_.Items(); }
  [[nodiscard]] const RecentRecords<AdsSdkRecord>& RecordLog() const noexcept { return records_; }
  // Moves whenever a banner view may have changed (a record, or a view destroyed): a reader of
  // BannerViews() that saw this value before has nothing new to see.
  [[nodiscard]] std::uint64_t BannerRevision() const noexcept { return records_.Total() + bannerViewsEnded_->load(); }
  [[nodiscard]] const AdsRequestConfiguration& RequestConfiguration() const noexcept { return requestConfiguration_; }
  [[nodiscard]] bool Initialized() const noexcept { return initialized_; }
  // Pixels of a loaded banner of that size on the current screen (a window keeps the place of
  // one still loading).
  [[nodiscard]] std::pair<float, float> BannerPixels(const AdSize& size) const;

 private:
  friend struct AdsSdkSandboxAccess;
  using Step = std::function<void()>;

  void Load(const std::shared_ptr<SandboxAdCore>& core);
  void Show(const std::shared_ptr<SandboxAdCore>& core);
  void ShowBanner(const std::shared_ptr<SandboxAdCore>& core);
  void HideBanner(const std::shared_ptr<SandboxAdCore>& core);
  // The loaded banner reached the screen: its impression pays, once per loaded ad.
  void Impression(const std::shared_ptr<SandboxAdCore>& core);
  void RaisePaid(const std::shared_ptr<SandboxAdCore>& core, const AdUnitConfig& unit);
  [[nodiscard]] static bool BannerOnScreen(const SandboxAdCore& core);
  std::shared_ptr<SandboxAdCore> NewCore(std::string unitId, AdsSdkFormat format);
  // Draws a load's outcome: nullopt when the unit serves an ad.
  std::optional<AdError> DrawLoadOutcome(const std::string& unitId);
  void Open(const std::shared_ptr<SandboxAdCore>& core, std::uint64_t showId);
  void Finish(std::uint64_t showId, bool watched);
  void Earn(const std::shared_ptr<SandboxAdCore>& core, const AdUnitConfig& unit);
  void RegainFocus();
  void At(double delay, Step step);
  // Raises on the unit's thread; a destroyed object raises nothing.
  void Raise(AdCallbackThread thread, const std::shared_ptr<SandboxAdCore>& core, Step call);
  // A full-screen ad's own callback: raised twice when the unit duplicates its callbacks.
  void RaiseAdCallback(const AdUnitConfig& unit, const std::shared_ptr<SandboxAdCore>& core, Step call);
  void HandOverHeld();
  void Record(const std::string& unitId, std::string what, std::string detail = {});
  [[nodiscard]] double Now() const;
  [[nodiscard]] double Draw();

  Engine& engine_;
  AdsNetworkConfig config_;
  std::mt19937_64 random_;
  std::shared_ptr<SandboxCallbackThread> thread_;
  bool held_ = false;  // callbacks wait for the hand-over to the thread

  std::map<std::pair<double, std::uint64_t>, Step> timeline_;  // due real time, then order asked
  std::uint64_t order_ = 0;
  std::vector<std::weak_ptr<SandboxAdCore>> cores_;
  std::uint64_t nextCoreId_ = 1;
  std::uint64_t nextResponse_ = 1;
  std::map<std::string, std::size_t> paidTurn_;

  std::shared_ptr<SandboxAdCore> onScreen_;
  std::uint64_t showId_ = 0;
  double shownSince_ = 0;

  AdsRequestConfiguration requestConfiguration_;
  bool initialized_ = false;
  std::optional<AdPlayerPolicy> playerOverride_;
  bool failNextLoad_ = false;
  bool failNextShow_ = false;
  RecentRecords<AdsSdkRecord> records_{kKeptRecords};
  std::shared_ptr<std::atomic<std::uint64_t>> bannerViewsEnded_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

}  // namespace zorv
