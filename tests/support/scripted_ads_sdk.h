#pragma once
// An ads SDK double whose callbacks a test raises by hand, in any order, as often as it likes
// and from any thread: the controller must cope with whatever a real network does. Each
// object's callbacks go silent once it is destroyed, as the real SDK promises.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/ads_sdk.h"

namespace zorv::testing_support {

enum class ScriptedFormat { Interstitial, Rewarded, RewardedInterstitial };

// The callbacks of one SDK object; raising them is safe from any thread.
struct ScriptedAdCore {
  ScriptedFormat format = ScriptedFormat::Interstitial;
  std::string unitId;

  mutable std::mutex mutex;
  FullScreenAd::Callback loaded, opening, closed;
  FullScreenAd::ErrorCallback failedToLoad, failedToShow;
  FullScreenAd::PaidCallback paid;
  FullScreenAd::RewardCallback earned;
  std::atomic<bool> destroyed{false};
  std::atomic<bool> isLoaded{false};
  std::atomic<int> shows{0};
  bool taken = false;  // a test has dealt with this object's show

  // Called under the lock, so nothing is raised once Destroy has returned. The controller's
  // callbacks only queue work, so they never come back here.
  template <class F, class... A>
  void Raise(const F& member, A&&... args) const {
    std::lock_guard lock(mutex);
    if (destroyed || !member) return;
    member(std::forward<A>(args)...);
  }
  void RaiseLoaded() {
    isLoaded = true;
    Raise(loaded);
  }
  void RaiseFailedToLoad() { Raise(failedToLoad, AdError{3, "No fill"}); }
  void RaiseOpening() { Raise(opening); }
  void RaiseFailedToShow() { Raise(failedToShow, AdError{1, "Show failed"}); }
  void RaiseClosed() { Raise(closed); }
  void RaiseEarned() { Raise(earned, AdReward{"coins", 1}); }
  void RaisePaid() {
    Raise(paid, PaidImpression{AdValue{1000, "USD", AdValuePrecision::Precise}, {"r", "ScriptedAdapter"}});
  }
};

template <class Base>
class ScriptedAdObject : public Base {
 public:
  explicit ScriptedAdObject(std::shared_ptr<ScriptedAdCore> core) : core_(std::move(core)) {}
  ~ScriptedAdObject() override { ScriptedAdObject::Destroy(); }

  void OnOpening(FullScreenAd::Callback callback) override { Set(core_->opening, std::move(callback)); }
  void OnFailedToShow(FullScreenAd::ErrorCallback callback) override { Set(core_->failedToShow, std::move(callback)); }
  void OnClosed(FullScreenAd::Callback callback) override { Set(core_->closed, std::move(callback)); }
  void OnPaid(FullScreenAd::PaidCallback callback) override { Set(core_->paid, std::move(callback)); }
  [[nodiscard]] bool IsLoaded() const override { return core_->isLoaded && core_->shows == 0; }
  [[nodiscard]] AdResponseInfo ResponseInfo() const override { return {"r", "ScriptedAdapter"}; }
  [[nodiscard]] const std::string& UnitId() const noexcept override { return core_->unitId; }
  void Destroy() override {
    std::lock_guard lock(core_->mutex);
    core_->destroyed = true;
  }

 protected:
  template <class F>
  void Set(F& slot, F value) {
    std::lock_guard lock(core_->mutex);
    slot = std::move(value);
  }
  std::shared_ptr<ScriptedAdCore> core_;
};

template <class Base>
class ScriptedLoadable : public ScriptedAdObject<Base> {
 public:
  using ScriptedAdObject<Base>::ScriptedAdObject;
  void OnLoaded(FullScreenAd::Callback callback) override { this->Set(this->core_->loaded, std::move(callback)); }
  void OnFailedToLoad(FullScreenAd::ErrorCallback callback) override {
    this->Set(this->core_->failedToLoad, std::move(callback));
  }
  void Load(const AdRequest& /*request*/) override {}
  void Show() override { ++this->core_->shows; }
};

class ScriptedInterstitial final : public ScriptedLoadable<InterstitialAd> {
 public:
  using ScriptedLoadable::ScriptedLoadable;
};

class ScriptedRewarded final : public ScriptedLoadable<RewardedAd> {
 public:
  using ScriptedLoadable::ScriptedLoadable;
  void OnEarnedReward(RewardCallback callback) override { Set(core_->earned, std::move(callback)); }
};

class ScriptedRewardedInterstitial final : public ScriptedAdObject<RewardedInterstitialAd> {
 public:
  using ScriptedAdObject::ScriptedAdObject;
  void Show(RewardCallback earned) override {
    Set(core_->earned, std::move(earned));
    ++core_->shows;
  }
};

// Every object it made stays reachable through its core, newest last.
class ScriptedAdsSdk final : public AdsSdk {
 public:
  // Puts a fresh double in as the engine's ads SDK.
  static ScriptedAdsSdk& Install(Engine& engine) {
    return static_cast<ScriptedAdsSdk&>(engine.services().Set<AdsSdk>(std::make_unique<ScriptedAdsSdk>()));
  }

  void SetRequestConfiguration(AdsRequestConfiguration /*configuration*/) override {}
  void Initialize(InitCallback done) override {
    if (done) done(AdsInitStatus{{{"ScriptedAdapter", AdapterStatus{true, "Ready", 0}}}});
  }
  [[nodiscard]] std::unique_ptr<InterstitialAd> CreateInterstitial(std::string unitId) override {
    return std::make_unique<ScriptedInterstitial>(NewCore(ScriptedFormat::Interstitial, std::move(unitId)));
  }
  [[nodiscard]] std::unique_ptr<RewardedAd> CreateRewarded(std::string unitId) override {
    return std::make_unique<ScriptedRewarded>(NewCore(ScriptedFormat::Rewarded, std::move(unitId)));
  }
  void LoadRewardedInterstitial(std::string unitId, const AdRequest& /*request*/,
                                RewardedInterstitialLoadCallback done) override {
    pendingInterstitialLoads.push_back({std::move(unitId), std::move(done)});
  }
  // The full-screen flows never ask for these: app-open ads get no fill, banners none at all.
  void LoadAppOpen(std::string /*unitId*/, ScreenOrientation /*orientation*/, const AdRequest& /*request*/,
                   AppOpenLoadCallback done) override {
    if (done) done(nullptr, AdError{3, "No fill"});
  }
  [[nodiscard]] std::unique_ptr<BannerView> CreateBannerView(std::string /*unitId*/, AdSize /*size*/,
                                                             AdPosition /*position*/) override {
    return nullptr;
  }

  // The newest object of a format; nullptr when none was made.
  [[nodiscard]] std::shared_ptr<ScriptedAdCore> Latest(ScriptedFormat format) const {
    for (auto it = cores.rbegin(); it != cores.rend(); ++it)
      if ((*it)->format == format) return *it;
    return nullptr;
  }
  [[nodiscard]] int Made(ScriptedFormat format) const {
    int n = 0;
    for (const auto& c : cores) n += c->format == format ? 1 : 0;
    return n;
  }
  // Completes the oldest rewarded-interstitial load: an ad, or an error. False when none waits.
  bool CompleteRewardedInterstitialLoad(bool fill) {
    if (pendingInterstitialLoads.empty()) return false;
    auto [unitId, done] = std::move(pendingInterstitialLoads.front());
    pendingInterstitialLoads.erase(pendingInterstitialLoads.begin());
    if (!done) return true;
    if (!fill) {
      done(nullptr, AdError{3, "No fill"});
      return true;
    }
    auto core = NewCore(ScriptedFormat::RewardedInterstitial, std::move(unitId));
    core->isLoaded = true;
    done(std::make_unique<ScriptedRewardedInterstitial>(core), std::nullopt);
    return true;
  }

  std::vector<std::shared_ptr<ScriptedAdCore>> cores;
  std::vector<std::pair<std::string, RewardedInterstitialLoadCallback>> pendingInterstitialLoads;

 private:
  std::shared_ptr<ScriptedAdCore> NewCore(ScriptedFormat format, std::string unitId) {
    auto core = std::make_shared<ScriptedAdCore>();
    core->format = format;
    core->unitId = std::move(unitId);
    cores.push_back(core);
    return core;
  }
};

}  // namespace zorv::testing_support
