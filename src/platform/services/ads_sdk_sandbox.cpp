#include "platform/services/ads_sdk_sandbox.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <tuple>
#include <typeinfo>

#include "platform/engine/engine.h"
#include "platform/engine/failure.h"
#include "platform/services/main_thread_dispatcher.h"

namespace zorv {

// What an ad object and the sandbox share. The object may be dropped (and so destroyed) on any
// thread; everything but `destroyed` and `raising` belongs to the main thread.
struct SandboxAdCore {
  // A load goes from Loading to Loaded, or back to Idle when it fails. Showing a full-screen ad
  // moves it to Shown, from where a new load leads on. A banner stays Loaded while on screen; its
  // visibility is kept apart.
  enum class State { Idle, Loading, Loaded, Shown };

  // Held while one of the object's callbacks runs, so Destroy returns only once none is running.
  // Recursive: a callback may destroy its own object.
  std::recursive_mutex raising;
  std::atomic<bool> destroyed{false};

  AdsSdkSandbox* sandbox = nullptr;  // empty once the sandbox has ended
  std::string unitId;
  AdsSdkFormat format = AdsSdkFormat::Interstitial;
  State state = State::Idle;
  AdResponseInfo info;

  FullScreenAd::Callback loaded, opening, closed;
  FullScreenAd::ErrorCallback failedToLoad, failedToShow;
  FullScreenAd::PaidCallback paid;
  FullScreenAd::RewardCallback earned;

  ScreenOrientation orientation = ScreenOrientation::Portrait;  // app-open
  // Banner views.
  AdSize size;
  AdPosition position = AdPosition::Top;
  bool visible = true;
  bool impressed = false;  // the loaded ad has reached the screen
  float widthPx = 0, heightPx = 0;
  std::uint64_t adNumber = 0;  // which loaded ad, so a delayed open meets the one it meant
  std::uint64_t id = 0;        // the object's own, for those who read the views
  // A banner view's end is counted here (any thread), so readers of the views see it without a walk.
  std::shared_ptr<std::atomic<std::uint64_t>> viewsEnded;

  void Destroy() {
    std::lock_guard lock(raising);
    if (!destroyed.exchange(true) && viewsEnded) viewsEnded->fetch_add(1);
  }
};

// Raises callbacks in the order handed over, one at a time, on a thread of its own. The main
// thread holds them back until it lets them go (Release), so it decides when the thread runs.
class SandboxCallbackThread {
 public:
  ~SandboxCallbackThread() {
    // Declared outside the lock's scope: captures may own ad objects with destructors of their
    // own, and they end only after the lock is gone and the thread has been joined.
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      dropped.swap(queue_);
      for (auto& call : held_) dropped.push_back(std::move(call));
      held_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    // Undelivered callbacks go with the run that asked for them.
  }

  void Hold(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    held_.push_back(std::move(call));
    // Counted here and taken off in Loop after the call, so Release moves calls along without
    // touching the count.
    ++busy_;
  }

  void Release() {
    {
      std::lock_guard lock(mutex_);
      // With nothing held no thread is started, so a run whose callbacks all stay on the main
      // thread does without one.
      if (held_.empty()) return;
      for (auto& call : held_) queue_.push_back(std::move(call));
      held_.clear();
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    wake_.notify_one();
  }

  // Main thread: lets everything go and waits until it has been raised; returns what threw.
  std::vector<std::string> Settle() {
    Release();
    std::unique_lock lock(mutex_);
    // The main thread is blocked here, so a callback on the sandbox thread must not itself wait
    // for the main thread.
    done_.wait(lock, [this] { return busy_ == 0; });
    std::vector<std::string> failures;
    failures.swap(failures_);
    return failures;
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      // Tested before the queue, so a stop wins over calls still waiting.
      if (stop_) return;
      std::function<void()> call = std::move(queue_.front());
      queue_.pop_front();
      // The callback runs without this lock; otherwise the main thread could not hold or release
      // more calls until it had ended.
      lock.unlock();
      // An exception that left the thread's function would end the program, so its text is kept
      // for Settle to return.
      std::string failure;
      try {
        call();
      } catch (const std::exception& e) {
        failure = e.what();
      } catch (...) {
        failure = "unknown exception";
      }
      call = nullptr;  // its captures end here, off the lock
      lock.lock();
      if (!failure.empty()) failures_.push_back(std::move(failure));
      // Counted down only after the captures are gone, so Settle also waits for ad objects that
      // die with a callback.
      if (--busy_ == 0) done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::function<void()>> held_;
  std::deque<std::function<void()>> queue_;
  std::size_t busy_ = 0;  // held or queued, not yet raised
  bool stop_ = false;
  std::vector<std::string> failures_;
  std::thread thread_;  // started with the first callback handed over
};

// The ad objects the sandbox hands out: thin handles on a shared core.
struct AdsSdkSandboxAccess {
  // The pointer is cleared when the sandbox ends, so a handle that outlives it turns this and the
  // calls below into nothing.
  static void Load(const std::shared_ptr<SandboxAdCore>& core) {
    if (core->sandbox) core->sandbox->Load(core);
  }
  static void Show(const std::shared_ptr<SandboxAdCore>& core) {
    if (core->sandbox) core->sandbox->Show(core);
  }
  static void ShowBanner(const std::shared_ptr<SandboxAdCore>& core) {
    if (core->sandbox) core->sandbox->ShowBanner(core);
  }
  static void HideBanner(const std::shared_ptr<SandboxAdCore>& core) {
    if (core->sandbox) core->sandbox->HideBanner(core);
  }
};

namespace {

// Handle for the full-screen formats; Base is the interface the game sees. The setters only store
// the callback in the core, where a step looks it up when it runs, so one set after Load but
// before the outcome still counts.
template <class Base>
class SandboxAd : public Base {
 public:
  explicit SandboxAd(std::shared_ptr<SandboxAdCore> core) : core_(std::move(core)) {}
  // Pending steps can keep the core alive beyond the handle; the destroyed mark is what silences
  // them.
  ~SandboxAd() override { core_->Destroy(); }

  void OnOpening(FullScreenAd::Callback callback) override { core_->opening = std::move(callback); }
  void OnFailedToShow(FullScreenAd::ErrorCallback callback) override { core_->failedToShow = std::move(callback); }
  void OnClosed(FullScreenAd::Callback callback) override { core_->closed = std::move(callback); }
  void OnPaid(FullScreenAd::PaidCallback callback) override { core_->paid = std::move(callback); }
  [[nodiscard]] bool IsLoaded() const override {
    return !core_->destroyed && core_->state == SandboxAdCore::State::Loaded;
  }
  [[nodiscard]] AdResponseInfo ResponseInfo() const override { return core_->info; }
  [[nodiscard]] const std::string& UnitId() const noexcept override { return core_->unitId; }
  void Destroy() override { core_->Destroy(); }

 protected:
  std::shared_ptr<SandboxAdCore> core_;
};

template <class Base>
class SandboxLoadableAd : public SandboxAd<Base> {
 public:
  using SandboxAd<Base>::SandboxAd;
  void OnLoaded(FullScreenAd::Callback callback) override { this->core_->loaded = std::move(callback); }
  void OnFailedToLoad(FullScreenAd::ErrorCallback callback) override {
    this->core_->failedToLoad = std::move(callback);
  }
  void Load(const AdRequest& /*request*/) override { AdsSdkSandboxAccess::Load(this->core_); }
  void Show() override { AdsSdkSandboxAccess::Show(this->core_); }
};

class SandboxInterstitialAd final : public SandboxLoadableAd<InterstitialAd> {
 public:
  using SandboxLoadableAd::SandboxLoadableAd;
};

class SandboxRewardedAd final : public SandboxLoadableAd<RewardedAd> {
 public:
  using SandboxLoadableAd::SandboxLoadableAd;
  void OnEarnedReward(FullScreenAd::RewardCallback callback) override { core_->earned = std::move(callback); }
};

class SandboxRewardedInterstitialAd final : public SandboxAd<RewardedInterstitialAd> {
 public:
  using SandboxAd::SandboxAd;
  void Show(FullScreenAd::RewardCallback earned) override {
    // Stored before the show is asked for: the reward is raised later, from Finish, which reads
    // the callback from the core.
    core_->earned = std::move(earned);
    AdsSdkSandboxAccess::Show(core_);
  }
};

class SandboxAppOpenAd final : public SandboxAd<AppOpenAd> {
 public:
  using SandboxAd::SandboxAd;
  void Show() override { AdsSdkSandboxAccess::Show(core_); }
  [[nodiscard]] ScreenOrientation Orientation() const noexcept override { return core_->orientation; }
};

// Has no callback for closing or for a failed show: Show and Hide switch visibility and do not
// compete for the full screen.
class SandboxBannerView final : public BannerView {
 public:
  explicit SandboxBannerView(std::shared_ptr<SandboxAdCore> core) : core_(std::move(core)) {}
  ~SandboxBannerView() override { core_->Destroy(); }

  void OnLoaded(Callback callback) override { core_->loaded = std::move(callback); }
  void OnFailedToLoad(ErrorCallback callback) override { core_->failedToLoad = std::move(callback); }
  void OnOpening(Callback callback) override { core_->opening = std::move(callback); }
  void OnPaid(PaidCallback callback) override { core_->paid = std::move(callback); }
  void Load(const AdRequest& /*request*/) override { AdsSdkSandboxAccess::Load(core_); }
  void Show() override { AdsSdkSandboxAccess::ShowBanner(core_); }
  void Hide() override { AdsSdkSandboxAccess::HideBanner(core_); }
  void Destroy() override { core_->Destroy(); }
  [[nodiscard]] float GetWidthInPixels() const override { return core_->widthPx; }
  [[nodiscard]] float GetHeightInPixels() const override { return core_->heightPx; }
  [[nodiscard]] bool IsLoaded() const override {
    return !core_->destroyed && core_->state == SandboxAdCore::State::Loaded;
  }
  [[nodiscard]] AdResponseInfo ResponseInfo() const override { return core_->info; }
  [[nodiscard]] const std::string& UnitId() const noexcept override { return core_->unitId; }
  [[nodiscard]] AdSize Size() const noexcept override { return core_->size; }
  [[nodiscard]] AdPosition Position() const noexcept override { return core_->position; }

 private:
  std::shared_ptr<SandboxAdCore> core_;
};

std::string_view FormatName(AdsSdkFormat format) noexcept {
  switch (format) {
    case AdsSdkFormat::Interstitial: return "interstitial";
    case AdsSdkFormat::Rewarded: return "rewarded";
    case AdsSdkFormat::RewardedInterstitial: return "rewardedInterstitial";
    case AdsSdkFormat::AppOpen: return "appOpen";
    case AdsSdkFormat::Banner: return "banner";
  }
  return "interstitial";
}

}  // namespace

AdsSdkSandbox::AdsSdkSandbox(Engine& engine, AdsNetworkConfig config)
    : engine_(engine),
      config_(std::move(config)),
      random_(config_.seed),
      thread_(std::make_shared<SandboxCallbackThread>()) {}

AdsSdkSandbox::~AdsSdkSandbox() {
  // Objects that outlive the sandbox answer as unloaded and never call back.
  for (auto& weak : cores_)
    if (auto core = weak.lock()) {
      core->sandbox = nullptr;
      core->state = SandboxAdCore::State::Idle;
    }
  // Pending steps capture this sandbox and may hold cores and the game's callbacks, so they are
  // dropped without being run.
  timeline_.clear();
  onScreen_.reset();
}

AdsSdkSandbox& AdsSdkSandbox::Install(Engine& engine, AdsNetworkConfig config) {
  auto sandbox = std::make_unique<AdsSdkSandbox>(engine, std::move(config));
  AdsSdkSandbox& ref = *sandbox;
  engine.services().Set<AdsSdk>(std::move(sandbox));
  return ref;
}

AdsSdkSandbox& AdsSdkSandbox::Install(Engine& engine, const nlohmann::json& ads) {
  AdsNetworkConfig config;
  // A failed read leaves `config` as constructed, so a bad file is logged and the run goes on with
  // the default network.
  if (std::string error; !ReadAdsNetwork(ads, config, error)) engine.log().Error("world: " + error);
  return Install(engine, std::move(config));
}

AdsSdkSandbox* AdsSdkSandbox::Of(Engine& engine) {
  // Asked several times a frame. The class is final, so its exact type is the only one a cast
  // could accept: one type comparison instead of a walk of the class hierarchy.
  AdsSdk* sdk = engine.services().Find<AdsSdk>();
  return sdk && typeid(*sdk) == typeid(AdsSdkSandbox) ? static_cast<AdsSdkSandbox*>(sdk) : nullptr;
}

double AdsSdkSandbox::Now() const { return engine_.clock().RealTime(); }

double AdsSdkSandbox::Draw() {
  // 53 random bits as a fraction: the same on every standard library, unlike the distributions.
  return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

void AdsSdkSandbox::Record(const std::string& unitId, std::string what, std::string detail) {
  records_.Push(AdsSdkRecord{Now(), unitId, std::move(what), std::move(detail)});
}

void AdsSdkSandbox::At(double delay, Step step) {
  // The key is the due time and then a running number, so steps due at the same moment run in the
  // order they were asked for. A negative delay counts as 0.
  timeline_.emplace(std::make_pair(Now() + std::max(0.0, delay), order_++), std::move(step));
}

// Cores are listed by weak pointer, so the list keeps no ad alive; entries whose core is gone are
// swept out when a new one is made.
std::shared_ptr<SandboxAdCore> AdsSdkSandbox::NewCore(std::string unitId, AdsSdkFormat format) {
  auto core = std::make_shared<SandboxAdCore>();
  core->sandbox = this;
  core->unitId = std::move(unitId);
  core->format = format;
  core->id = nextCoreId_++;
  std::erase_if(cores_, [](const std::weak_ptr<SandboxAdCore>& w) { return w.expired(); });
  cores_.push_back(core);
  return core;
}

// Delivers one callback on the thread asked for. The callable holds the core, so the core and its
// lock outlast the call even if the callback drops the ad object. `core` is null for callbacks
// that belong to no object yet, such as start-up and the results of LoadRewardedInterstitial.
void AdsSdkSandbox::Raise(AdCallbackThread thread, const std::shared_ptr<SandboxAdCore>& core, Step call) {
  if (!call) return;
  auto raise = [core, call = std::move(call)] {
    if (!core) return call();
    // Lock first, then test: a Destroy on another thread either comes before the test and prevents
    // the call, or waits until the call has finished.
    std::lock_guard lock(core->raising);
    if (!core->destroyed) call();
  };
  if (thread == AdCallbackThread::Sandbox) {
    thread_->Hold(std::move(raise));
    held_ = true;
    return;
  }
  // Caught here so that one throwing callback does not cut off the remaining steps of the phase.
  try {
    raise();
  } catch (...) {
    ReportException(engine_.log(), "an ads SDK callback");
  }
}

void AdsSdkSandbox::RaiseAdCallback(const AdUnitConfig& unit, const std::shared_ptr<SandboxAdCore>& core, Step call) {
  if (unit.duplicateCallbacks) Raise(unit.callbackThread, core, call);
  Raise(unit.callbackThread, core, std::move(call));
}

void AdsSdkSandbox::Settle() {
  // The thread's Settle also releases what is still held, so nothing is left for HandOverHeld to
  // pass on.
  held_ = false;
  for (const std::string& failure : thread_->Settle())
    engine_.log().Error("Exception: " + failure + " in an ads SDK callback on the sandbox thread");
}

void AdsSdkSandbox::HandOverHeld() {
  // Let the thread go from inside the main-thread queue's drain: what it then queues waits for
  // the next drain, and the next service phase waits for the thread, so every callback of this
  // phase lands in the queue before the same drain on every run. Without a queue the next
  // service phase is the meeting point.
  if (!held_) return;
  held_ = false;
  if (auto* queue = engine_.services().Find<MainThreadQueue>()) {
    // Weak, since the queue may still hold this call after the sandbox and its thread are gone.
    queue->Enqueue([thread = std::weak_ptr<SandboxCallbackThread>(thread_)] {
      if (auto t = thread.lock()) t->Release();
    });
  } else {
    thread_->Release();
  }
}

void AdsSdkSandbox::ServicePhase(Engine& /*engine*/) {
  // Waits out the last phase's callbacks before a step changes state they may be reading.
  Settle();
  const double now = Now();
  // What this phase asks for waits for the next one, so a caller that shows again on every
  // close still lets the frame end.
  const std::uint64_t cutoff = order_;
  for (;;) {
    // Starts over from the front each time, because the step just run may have added others. With
    // a cutoff of 7, a due step numbered 7 or above is passed over and stays for the next phase;
    // the scan stops at the first step that lies in the future.
    auto it = timeline_.begin();
    while (it != timeline_.end() && it->first.first <= now && it->first.second >= cutoff) ++it;
    if (it == timeline_.end() || it->first.first > now) break;
    // Taken out before it runs, so it runs once and may add to the timeline meanwhile.
    Step step = std::move(it->second);
    timeline_.erase(it);
    step();
  }
  HandOverHeld();
}

// ---- the SDK ---------------------------------------------------------------

void AdsSdkSandbox::SetRequestConfiguration(AdsRequestConfiguration configuration) {
  std::string devices;
  for (const auto& id : configuration.testDeviceIds) devices += (devices.empty() ? "" : ",") + id;
  requestConfiguration_ = std::move(configuration);
  Record({}, "requestConfiguration", devices);
}

void AdsSdkSandbox::Initialize(InitCallback done) {
  Record({}, "initialize");
  // Start-up counts as done when the latency has passed, not at the call, and also when no
  // callback was given.
  At(config_.initLatency, [this, done = std::move(done)] {
    initialized_ = true;
    Record({}, "initialized");
    if (!done) return;
    // A copy, so the report shows the adapters as they stood at this moment even if it is raised
    // later on the sandbox thread.
    AdsInitStatus status{config_.adapters};
    Raise(config_.callbackThread, nullptr, [done, status] { done(status); });
  });
}

std::unique_ptr<InterstitialAd> AdsSdkSandbox::CreateInterstitial(std::string unitId) {
  return std::make_unique<SandboxInterstitialAd>(NewCore(std::move(unitId), AdsSdkFormat::Interstitial));
}

std::unique_ptr<RewardedAd> AdsSdkSandbox::CreateRewarded(std::string unitId) {
  return std::make_unique<SandboxRewardedAd>(NewCore(std::move(unitId), AdsSdkFormat::Rewarded));
}

// Decides one load; the first reason that applies wins. Numbers are drawn only after the fixed
// reasons are ruled out, and the error draw only if the unit has a scripted error, so changing the
// order shifts later outcomes for the same seed. With an error rate of 0.1 and a fill of 0.9,
// about 0.9 x 0.9 = 81% of loads are served.
std::optional<AdError> AdsSdkSandbox::DrawLoadOutcome(const std::string& unitId) {
  if (unitId.empty()) return AdError{kErrorInvalidRequest, "Invalid request: empty ad unit id"};
  // Without a network no request leaves the device.
  if (const auto* device = engine_.services().Find<DeviceInfo>(); device && !device->NetworkReachable())
    return AdError{kErrorNetwork, "Network error"};
  // Good for one load. A load refused above, for its id or for the network, does not use it up.
  if (failNextLoad_) {
    failNextLoad_ = false;
    return AdError{kErrorInternal, "Internal error (scripted)"};
  }
  const AdUnitConfig& unit = config_.Unit(unitId);
  if (unit.loadError && Draw() < unit.loadError->rate) return unit.loadError->error;
  if (Draw() >= unit.fill) return AdError{kErrorNoFill, "No fill"};
  return std::nullopt;
}

// One load path for every object; a banner also takes its measure and shows itself on arrival.
void AdsSdkSandbox::Load(const std::shared_ptr<SandboxAdCore>& core) {
  if (core->destroyed || core->state == SandboxAdCore::State::Loading) return;
  const bool banner = core->format == AdsSdkFormat::Banner;
  core->state = SandboxAdCore::State::Loading;  // a banner's old ad, if any, leaves the screen
  std::string what(FormatName(core->format));
  if (banner) what += " " + std::string(AdSizeKindName(core->size.kind));
  Record(core->unitId, "load", what);
  const AdUnitConfig& unit = config_.Unit(core->unitId);
  std::optional<AdError> error = DrawLoadOutcome(core->unitId);
  At(unit.loadLatency, [this, core, error, banner] {
    if (core->destroyed) return;
    const AdUnitConfig u = config_.Unit(core->unitId);  // a callback may replace the config
    if (error) {
      core->state = SandboxAdCore::State::Idle;
      Record(core->unitId, "failedToLoad", error->message);
      if (auto cb = core->failedToLoad) Raise(u.callbackThread, core, [cb, e = *error] { cb(e); });
      return;
    }
    core->state = SandboxAdCore::State::Loaded;
    core->info = AdResponseInfo{"sandbox-" + std::to_string(nextResponse_++), u.adapterClassName};
    if (!banner) {
      Record(core->unitId, "loaded");
      RaiseAdCallback(u, core, core->loaded);
      return;
    }
    std::tie(core->widthPx, core->heightPx) = BannerPixels(core->size);
    core->impressed = false;
    ++core->adNumber;
    Record(core->unitId, "loaded",
           std::to_string(static_cast<int>(core->widthPx)) + "x" + std::to_string(static_cast<int>(core->heightPx)));
    Raise(u.callbackThread, core, core->loaded);
    if (core->visible) Impression(core);  // shows itself on arrival
  });
}

// No ad object exists until the load has succeeded, so the unit id travels in the step and the
// callbacks go out without a core. A failure hands over a null ad with the error, a success the ad
// without one.
void AdsSdkSandbox::LoadRewardedInterstitial(std::string unitId, const AdRequest& /*request*/,
                                             RewardedInterstitialLoadCallback done) {
  Record(unitId, "load", std::string(FormatName(AdsSdkFormat::RewardedInterstitial)));
  const AdUnitConfig& unit = config_.Unit(unitId);
  std::optional<AdError> error = DrawLoadOutcome(unitId);
  At(unit.loadLatency, [this, unitId = std::move(unitId), error, done = std::move(done)] {
    // Looked up again, since the config may have been replaced while the load was under way.
    const AdUnitConfig& u = config_.Unit(unitId);
    if (error) {
      Record(unitId, "failedToLoad", error->message);
      if (done) Raise(u.callbackThread, nullptr, [done, e = *error] { done(nullptr, e); });
      return;
    }
    auto core = NewCore(unitId, AdsSdkFormat::RewardedInterstitial);
    core->state = SandboxAdCore::State::Loaded;
    core->info = AdResponseInfo{"sandbox-" + std::to_string(nextResponse_++), u.adapterClassName};
    Record(unitId, "loaded");
    // Copyable for the callback; an ad nobody took is destroyed with it.
    auto box = std::make_shared<std::unique_ptr<RewardedInterstitialAd>>(
        std::make_unique<SandboxRewardedInterstitialAd>(core));
    // Moving out of the box makes the callback the owner of the ad.
    if (done) Raise(u.callbackThread, nullptr, [done, box] { done(std::move(*box), std::nullopt); });
  });
}

void AdsSdkSandbox::Show(const std::shared_ptr<SandboxAdCore>& core) {
  if (core->destroyed) return;
  Record(core->unitId, "show", std::string(FormatName(core->format)));
  const AdUnitConfig& unit = config_.Unit(core->unitId);
  std::optional<AdError> error;
  if (onScreen_) {
    error = AdError{kErrorAdOnScreen, "Another full-screen ad is on screen"};
  } else if (core->state != SandboxAdCore::State::Loaded) {
    error = AdError{kErrorNotReady, "The ad is not ready to be shown"};
  } else {
    core->state = SandboxAdCore::State::Shown;  // shown once: no longer loaded
    if (failNextShow_) {
      failNextShow_ = false;
      error = AdError{kErrorInternal, "Internal error (scripted)"};
    } else if (unit.showError && Draw() < unit.showError->rate) {
      error = unit.showError->error;
    }
  }
  if (error) {
    // A failed show never reaches the screen: no focus change and no closed callback.
    At(0, [this, core, e = *error] {
      Record(core->unitId, "failedToShow", e.message);
      if (auto cb = core->failedToShow) RaiseAdCallback(config_.Unit(core->unitId), core, [cb, e] { cb(e); });
    });
    return;
  }
  onScreen_ = core;
  shownSince_ = Now();
  const std::uint64_t showId = ++showId_;
  At(0, [this, core, showId] { Open(core, showId); });
}

void AdsSdkSandbox::Open(const std::shared_ptr<SandboxAdCore>& core, std::uint64_t showId) {
  if (showId != showId_ || onScreen_ != core) return;
  const AdUnitConfig unit = config_.Unit(core->unitId);  // a callback may replace the config
  engine_.SetFocus(false);
  const bool rewarded = core->format == AdsSdkFormat::Rewarded || core->format == AdsSdkFormat::RewardedInterstitial;
  if (rewarded && unit.rewardBeforeOpening) Earn(core, unit);
  // On screen all the same; only the callback that would say so never comes.
  Record(core->unitId, "opening", unit.closedWithoutOpening ? "unreported" : "");
  if (!unit.closedWithoutOpening) RaiseAdCallback(unit, core, core->opening);
  RaisePaid(core, unit);
  const AdPlayerPolicy policy = playerOverride_.value_or(unit.player);
  if (policy.action == AdPlayerAction::Stay) return;
  const bool watched = policy.action == AdPlayerAction::Watch;
  At(policy.seconds, [this, showId, watched] { Finish(showId, watched); });
}

void AdsSdkSandbox::Finish(std::uint64_t showId, bool watched) {
  if (!onScreen_ || showId != showId_) return;  // closed already
  std::shared_ptr<SandboxAdCore> core = std::move(onScreen_);
  onScreen_.reset();
  const AdUnitConfig unit = config_.Unit(core->unitId);  // a callback may replace the config
  // A unit that rewards before opening has earned already, whatever the player did.
  const bool earns = watched && !unit.rewardBeforeOpening &&
                     (core->format == AdsSdkFormat::Rewarded || core->format == AdsSdkFormat::RewardedInterstitial);
  if (earns && !unit.rewardAfterClosed) Earn(core, unit);
  if (config_.focusRegain == AdFocusRegain::BeforeClosed) engine_.SetFocus(true);
  Record(core->unitId, "closed", watched ? "watched" : "early");
  RaiseAdCallback(unit, core, core->closed);
  if (config_.focusRegain == AdFocusRegain::AfterClosed) RegainFocus();
  if (earns && unit.rewardAfterClosed) Earn(core, unit);
}

void AdsSdkSandbox::Earn(const std::shared_ptr<SandboxAdCore>& core, const AdUnitConfig& unit) {
  Record(core->unitId, "earned", unit.reward.type);
  if (auto cb = core->earned) RaiseAdCallback(unit, core, [cb, r = unit.reward] { cb(r); });
}

void AdsSdkSandbox::RegainFocus() {
  // After the closed callback has reached the game: the thread has raised it, and whatever it
  // queued for the main thread runs before the focus comes back.
  if (held_) Settle();
  if (auto* queue = engine_.services().Find<MainThreadQueue>()) {
    queue->Enqueue([](Engine& engine) { engine.SetFocus(true); });
  } else {
    engine_.SetFocus(true);
  }
}

// True means that a close is scheduled, not that it has happened; a second request before the next
// phase finds the show finished and has no effect. WatchShownAd works the same way but counts as
// watched, which earns a rewarded format its reward.
bool AdsSdkSandbox::CloseShownAd() {
  if (!onScreen_) return false;
  At(0, [this, id = showId_] { Finish(id, false); });
  return true;
}

bool AdsSdkSandbox::WatchShownAd() {
  if (!onScreen_) return false;
  At(0, [this, id = showId_] { Finish(id, true); });
  return true;
}

// Answers from the moment Show accepts the ad, even before the opening step has run.
std::optional<ShownAdInfo> AdsSdkSandbox::OnScreen() const {
  if (!onScreen_) return std::nullopt;
  return ShownAdInfo{onScreen_->unitId, onScreen_->format, shownSince_};
}

void AdsSdkSandbox::RaisePaid(const std::shared_ptr<SandboxAdCore>& core, const AdUnitConfig& unit) {
  if (unit.paid.empty()) return;
  // Counted per unit id and shared by the objects of that unit: two values pay first, second,
  // first and so on. The turn advances even with no callback set, and the remainder keeps the
  // index in range if a new config has a shorter list.
  std::size_t& turn = paidTurn_[core->unitId];
  const AdValue value = unit.paid[turn++ % unit.paid.size()];
  Record(core->unitId, "paid", std::to_string(value.valueMicros) + " " + value.currencyCode);
  if (auto cb = core->paid) Raise(unit.callbackThread, core, [cb, p = PaidImpression{value, core->info}] { cb(p); });
}

// ---- app-open ads ----------------------------------------------------------

void AdsSdkSandbox::LoadAppOpen(std::string unitId, ScreenOrientation orientation, const AdRequest& /*request*/,
                                AppOpenLoadCallback done) {
  Record(unitId, "load",
         std::string(FormatName(AdsSdkFormat::AppOpen)) + " " + std::string(OrientationName(orientation)));
  const AdUnitConfig& unit = config_.Unit(unitId);
  std::optional<AdError> error = DrawLoadOutcome(unitId);
  At(unit.loadLatency, [this, unitId = std::move(unitId), orientation, error, done = std::move(done)] {
    const AdUnitConfig& u = config_.Unit(unitId);
    if (error) {
      Record(unitId, "failedToLoad", error->message);
      if (done) Raise(u.callbackThread, nullptr, [done, e = *error] { done(nullptr, e); });
      return;
    }
    auto core = NewCore(unitId, AdsSdkFormat::AppOpen);
    core->state = SandboxAdCore::State::Loaded;
    core->orientation = orientation;
    core->info = AdResponseInfo{"sandbox-" + std::to_string(nextResponse_++), u.adapterClassName};
    Record(unitId, "loaded");
    // Copyable for the callback; an ad nobody took is destroyed with it.
    auto box = std::make_shared<std::unique_ptr<AppOpenAd>>(std::make_unique<SandboxAppOpenAd>(core));
    if (done) Raise(u.callbackThread, nullptr, [done, box] { done(std::move(*box), std::nullopt); });
  });
}

// ---- banner views ----------------------------------------------------------

std::unique_ptr<BannerView> AdsSdkSandbox::CreateBannerView(std::string unitId, AdSize size, AdPosition position) {
  auto core = NewCore(std::move(unitId), AdsSdkFormat::Banner);
  core->viewsEnded = bannerViewsEnded_;
  core->size = size;
  core->position = position;
  return std::make_unique<SandboxBannerView>(std::move(core));
}

std::pair<float, float> AdsSdkSandbox::BannerPixels(const AdSize& size) const {
  ScreenProfile screen;
  if (const auto* device = engine_.services().Find<DeviceInfo>()) screen = device->Screen();
  const double scale = (screen.dpi > 0 ? screen.dpi : 160.0) / 160.0;
  const double screenWidth = screen.width / scale, screenHeight = screen.height / scale;  // points
  double width = size.width == AdSize::kFullWidth ? screenWidth : size.width;
  double height = size.height;
  if (size.kind == AdSizeKind::SmartBanner && height <= 0)
    height = screenHeight <= 400 ? 32 : screenHeight <= 720 ? 50 : 90;
  if (size.kind == AdSizeKind::AnchoredAdaptive && height <= 0) {
    // Our own rule: about a seventh of the shorter side it is anchored along, within 32..90.
    const bool landscape =
        size.orientation == ScreenOrientation::LandscapeLeft || size.orientation == ScreenOrientation::LandscapeRight;
    const double side = landscape ? std::min(screenWidth, screenHeight) : width;
    height = std::clamp(std::round(side * 0.15), 32.0, 90.0);
  }
  if (size.kind == AdSizeKind::SmartBanner) width = screenWidth;
  return {static_cast<float>(std::round(std::max(0.0, width) * scale)),
          static_cast<float>(std::round(std::max(0.0, height) * scale))};
}

// Shared by the lists and by delayed steps, which ask again at the moment they run.
bool AdsSdkSandbox::BannerOnScreen(const SandboxAdCore& core) {
  return core.format == AdsSdkFormat::Banner && !core.destroyed && core.visible &&
         core.state == SandboxAdCore::State::Loaded;
}

void AdsSdkSandbox::ShowBanner(const std::shared_ptr<SandboxAdCore>& core) {
  if (core->destroyed) return;
  Record(core->unitId, "show", std::string(FormatName(core->format)));
  // Without a loaded ad this only notes the wish; Load makes the impression when the ad arrives.
  core->visible = true;
  if (core->state == SandboxAdCore::State::Loaded) Impression(core);
}

void AdsSdkSandbox::HideBanner(const std::shared_ptr<SandboxAdCore>& core) {
  if (core->destroyed) return;
  Record(core->unitId, "hide", std::string(FormatName(core->format)));
  // The ad stays loaded and its impression stays counted, so showing it again pays nothing more.
  core->visible = false;
}

void AdsSdkSandbox::Impression(const std::shared_ptr<SandboxAdCore>& core) {
  // One impression per loaded ad, however often it is hidden and shown; Load clears the mark when
  // a new ad arrives.
  if (core->impressed) return;
  core->impressed = true;
  const AdUnitConfig unit = config_.Unit(core->unitId);
  RaisePaid(core, unit);
  // The weak pointer lets the object go in the meantime, and the number tells this ad from one
  // loaded later into the same view. A banner that is hidden or loading when the time comes is not
  // opened.
  if (unit.bannerOpenAfter)
    At(*unit.bannerOpenAfter, [this, weak = std::weak_ptr<SandboxAdCore>(core), number = core->adNumber] {
      auto c = weak.lock();
      if (c && c->adNumber == number && BannerOnScreen(*c)) OpenBanner(c->unitId);
    });
}

// Opens at most one banner, the earliest made that is on screen for this unit. The result says
// whether one was found, not that the callback has run.
bool AdsSdkSandbox::OpenBanner(const std::string& unitId) {
  for (auto& weak : cores_) {
    auto core = weak.lock();
    if (!core || core->unitId != unitId || !BannerOnScreen(*core)) continue;
    At(0, [this, core] {
      // Asked again because the banner may have been hidden, reloaded or destroyed since the
      // request.
      if (!BannerOnScreen(*core)) return;
      // Unlike a full-screen ad, an opened banner leaves onScreen_ and the engine's focus alone.
      Record(core->unitId, "opening", std::string(FormatName(core->format)));
      Raise(config_.Unit(core->unitId).callbackThread, core, core->opening);
    });
    return true;
  }
  return false;
}

std::vector<ShownBannerInfo> AdsSdkSandbox::ShownBanners() const {
  std::vector<ShownBannerInfo> out;
  for (const auto& weak : cores_)
    if (auto core = weak.lock(); core && BannerOnScreen(*core))
      out.push_back(ShownBannerInfo{core->unitId, core->size, core->position, core->widthPx, core->heightPx});
  return out;
}

std::vector<BannerViewInfo> AdsSdkSandbox::BannerViews() const {
  std::vector<BannerViewInfo> out;
  for (const auto& weak : cores_) {
    auto core = weak.lock();
    if (!core || core->format != AdsSdkFormat::Banner || core->destroyed) continue;
    out.push_back(
        BannerViewInfo{core->id, core->unitId, core->size, core->position, core->state == SandboxAdCore::State::Loading,
                       core->state == SandboxAdCore::State::Loaded, core->visible, core->widthPx, core->heightPx});
  }
  return out;
}

}  // namespace zorv
